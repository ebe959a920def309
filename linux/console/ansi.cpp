/*
 * Builds escape strings and returns them; writing them is left to the caller. A colour passes
 * through colour_code, which picks the normal or bright base and adds the reordered colour.
 */
#include "linux/console/ansi.h"

namespace kw {

namespace {

constexpr int PC_COLOURS = 16;
constexpr int BRIGHT_COLOUR = 8;
constexpr int ANSI_FOREGROUND = 30;
constexpr int ANSI_BACKGROUND = 40;
constexpr int ANSI_BRIGHT_FOREGROUND = 90;
constexpr int ANSI_BRIGHT_BACKGROUND = 100;

// ANSI numbers colours red-green-blue from bit 0, the PC blue-green-red.
int ansi_colour(int pc_colour) {
  static constexpr int order[BRIGHT_COLOUR] = {0, 4, 2, 6, 1, 5, 3, 7};
  return order[pc_colour % BRIGHT_COLOUR];
}

int colour_code(int pc_colour, int normal_base, int bright_base) {
  // The second remainder brings negative numbers into 0 to 15 as well: -1 becomes 15, as a
  // foreground 90 + 7 = 97.
  int colour = ((pc_colour % PC_COLOURS) + PC_COLOURS) % PC_COLOURS;
  return (colour >= BRIGHT_COLOUR ? bright_base : normal_base) + ansi_colour(colour);
}

}  // namespace

std::string clear_screen_sequence() {
  return "\x1b[H\x1b[2J";
}

std::string colour_sequence(int foreground, int background) {
  if (foreground == NORMAL_FOREGROUND && background == NORMAL_BACKGROUND) return "\x1b[0m";
  return "\x1b[0;" +
         std::to_string(colour_code(foreground, ANSI_FOREGROUND, ANSI_BRIGHT_FOREGROUND)) + ";" +
         std::to_string(colour_code(background, ANSI_BACKGROUND, ANSI_BRIGHT_BACKGROUND)) + "m";
}

std::string cursor_sequence(int row, int column) {
  // The terminal counts rows and columns from 1.
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace kw
