// The PC's extended keys: code 0 followed by a scan code, and the terminal
// escape sequences that stand for them.
#pragma once

#include <string_view>

namespace kw {

namespace scan_code {
inline constexpr unsigned char f1 = 59;  // F1 to F10 follow each other
inline constexpr unsigned char f10 = 68;
inline constexpr unsigned char home = 71;
inline constexpr unsigned char up = 72;
inline constexpr unsigned char page_up = 73;
inline constexpr unsigned char left = 75;
inline constexpr unsigned char right = 77;
inline constexpr unsigned char end = 79;
inline constexpr unsigned char down = 80;
inline constexpr unsigned char page_down = 81;
inline constexpr unsigned char insert = 82;
inline constexpr unsigned char del = 83;
inline constexpr unsigned char f11 = 133;
inline constexpr unsigned char f12 = 134;
inline constexpr unsigned char ctrl_at = 3;  // the key that gives code 0 on a terminal
// Any sequence of no key above; no PC key has this code.
inline constexpr unsigned char unknown = 255;
}  // namespace scan_code

inline constexpr char escape_char = 27;
inline constexpr char csi_intro = '[';
inline constexpr char ss3_intro = 'O';

// True when `c` ends a control sequence that began with ESC "[".
inline bool ends_csi(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The scan code of the key whose sequence, after its ESC, is `sequence`
// (such as "[A", "OP", "[5~", "[1;5C", "[[A").
unsigned char scan_code_of_sequence(std::string_view sequence);

}  // namespace kw
