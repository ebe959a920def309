#include "linux/console/key_sequences.h"

#include <string>

namespace kw {

namespace {

// The keys a final letter names, in CSI and SS3 forms alike.
unsigned char scan_code_of_letter(char letter) {
  switch (letter) {
    case 'A':
      return scan_code::UP;
    case 'B':
      return scan_code::DOWN;
    case 'C':
      return scan_code::RIGHT;
    case 'D':
      return scan_code::LEFT;
    case 'H':
      return scan_code::HOME;
    case 'F':
      return scan_code::END;
    case 'P':
      return scan_code::F1;
    case 'Q':
      return scan_code::F1 + 1;
    case 'R':
      return scan_code::F1 + 2;
    case 'S':
      return scan_code::F1 + 3;
    default:
      return scan_code::UNKNOWN;
  }
}

// The keys of "ESC [ n ~".
unsigned char scan_code_of_number(int number) {
  switch (number) {
    case 1:
    case 7:
      return scan_code::HOME;
    case 2:
      return scan_code::INSERT;
    case 3:
      return scan_code::DEL;
    case 4:
    case 8:
      return scan_code::END;
    case 5:
      return scan_code::PAGE_UP;
    case 6:
      return scan_code::PAGE_DOWN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<unsigned char>(scan_code::F1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<unsigned char>(scan_code::F1 + 5 + number - 17);
    case 23:
      return scan_code::F11;
    case 24:
      return scan_code::F12;
    default:
      return scan_code::UNKNOWN;
  }
}

// No key of "ESC [ n ~" has a larger number.
constexpr int LARGEST_KEY_NUMBER = 24;

// The first parameter of a CSI sequence, before any ";" modifiers; any
// number above LARGEST_KEY_NUMBER reads as the one after it.
int first_parameter(std::string_view parameters) {
  int number = 0;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    if (number > LARGEST_KEY_NUMBER) return LARGEST_KEY_NUMBER + 1;
  }
  return number;
}

}  // namespace

unsigned char scan_code_of_sequence(std::string_view sequence) {
  if (sequence.size() < 2) return scan_code::UNKNOWN;
  char intro = sequence.front();
  char final_char = sequence.back();
  if (intro == SS3_INTRO)
    return sequence.size() == 2 ? scan_code_of_letter(final_char) : scan_code::UNKNOWN;
  if (intro != CSI_INTRO) return scan_code::UNKNOWN;
  std::string_view parameters = sequence.substr(1, sequence.size() - 2);
  // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
  if (parameters == "[" && final_char >= 'A' && final_char <= 'E') {
    return static_cast<unsigned char>(scan_code::F1 + (final_char - 'A'));
  }
  if (final_char == '~') return scan_code_of_number(first_parameter(parameters));
  return scan_code_of_letter(final_char);
}

}  // namespace kw
