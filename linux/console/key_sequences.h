// The PC's extended keys: code 0 followed by a scan code, and the terminal
// escape sequences that stand for them.
#pragma once

#include <string_view>

namespace kw {

namespace scan_code {
inline constexpr unsigned char F1 = 59;  // F1 to F10 follow each other
inline constexpr unsigned char F10 = 68;
inline constexpr unsigned char HOME = 71;
inline constexpr unsigned char UP = 72;
inline constexpr unsigned char PAGE_UP = 73;
inline constexpr unsigned char LEFT = 75;
inline constexpr unsigned char RIGHT = 77;
inline constexpr unsigned char END = 79;
inline constexpr unsigned char DOWN = 80;
inline constexpr unsigned char PAGE_DOWN = 81;
inline constexpr unsigned char INSERT = 82;
inline constexpr unsigned char DEL = 83;
inline constexpr unsigned char F11 = 133;
inline constexpr unsigned char F12 = 134;
inline constexpr unsigned char CTRL_AT = 3;  // the key that gives code 0 on a terminal
// Any sequence of no key above; no PC key has this code.
inline constexpr unsigned char UNKNOWN = 255;
}  // namespace scan_code

inline constexpr char ESCAPE_CHAR = 27;
inline constexpr char CSI_INTRO = '[';
inline constexpr char SS3_INTRO = 'O';

// True when `c` ends a control sequence that began with ESC "[".
inline bool ends_csi(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The scan code of the key whose sequence, after its ESC, is `sequence`
// (such as "[A", "OP", "[5~", "[1;5C", "[[A").
unsigned char scan_code_of_sequence(std::string_view sequence);

}  // namespace kw
