// The ANSI terminal sequences that stand for the PC console's screen
// operations.
#pragma once

#include <string>

namespace kw {

inline constexpr int NORMAL_FOREGROUND = 7;
inline constexpr int NORMAL_BACKGROUND = 0;

// Empties the screen and puts the cursor at the top left corner.
std::string clear_screen_sequence();

// The PC's colour numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey, 8 to 15 their bright forms); 7 on 0 is
// the terminal's normal colour.
std::string colour_sequence(int foreground, int background);

// Row and column from 0.
std::string cursor_sequence(int row, int column);

}  // namespace kw
