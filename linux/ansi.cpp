/*
 * Builds terminal escape sequences as strings and hands them back; nothing is printed or
 * remembered here.
 */
#include "linux/ansi.h"

namespace kw {

namespace {

constexpr int pc_colours = 16;
constexpr int bright_colour = 8;
constexpr int ansi_foreground = 30;
constexpr int ansi_background = 40;
constexpr int ansi_bright_foreground = 90;
constexpr int ansi_bright_background = 100;

// ANSI numbers colours red-green-blue from bit 0, the PC blue-green-red.
int ansi_colour(int pc_colour) {
  // Swaps bits 0 and 2: PC 1 (blue) becomes ANSI 4, PC 3 (cyan) becomes 6.
  static constexpr int order[bright_colour] = {0, 4, 2, 6, 1, 5, 3, 7};
  return order[pc_colour % bright_colour];
}

int colour_code(int pc_colour, int normal_base, int bright_base) {
  // The second remainder brings negative numbers into 0 to 15 too: -1 becomes 15, so a bright
  // foreground gives 90 + 7 = 97.
  int colour = ((pc_colour % pc_colours) + pc_colours) % pc_colours;
  return (colour >= bright_colour ? bright_base : normal_base) + ansi_colour(colour);
}

}  // namespace

std::string clear_screen_sequence() {
  return "\x1b[H\x1b[2J";
}

std::string colour_sequence(int foreground, int background) {
  if (foreground == normal_foreground && background == normal_background) return "\x1b[0m";
  // The leading 0 clears earlier attributes before the colours apply.
  return "\x1b[0;" +
         std::to_string(colour_code(foreground, ansi_foreground, ansi_bright_foreground)) + ";" +
         std::to_string(colour_code(background, ansi_background, ansi_bright_background)) + "m";
}

std::string cursor_sequence(int row, int column) {
  // Callers count from 0, the terminal from 1.
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace kw
