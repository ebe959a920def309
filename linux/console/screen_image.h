// Screen-image files: a marker byte, then the segment, offset and length of
// the image in the PC's memory (16-bit little-endian words), then the image.
// Images of the text display are 80-column rows of character and attribute
// byte pairs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kw {

inline constexpr unsigned COLOUR_TEXT_SEGMENT = 0xB800;
inline constexpr unsigned MONO_TEXT_SEGMENT = 0xB000;
inline constexpr int SCREEN_COLUMNS = 80;

inline constexpr std::size_t SCREEN_IMAGE_HEADER_SIZE = 7;
// The header and the longest image its 16-bit length can give: no more of a
// file is ever read.
inline constexpr std::size_t SCREEN_IMAGE_MOST_BYTES = SCREEN_IMAGE_HEADER_SIZE + 0xFFFF;

struct ScreenCell {
  unsigned char character = ' ';
  unsigned char attribute = 0x07;
};

// The cells that an image covers in one row, from `first_column` on.
struct ScreenRow {
  int row = 0;
  int first_column = 0;
  std::vector<ScreenCell> cells;
};

// The rows of a text-display image; a failure for a file too short
// for its header or its length, or an image of any other memory.
std::vector<ScreenRow> screen_image_rows(std::string_view file_contents);

// Each row as one line of text ended by "\n", from column 0, trailing blanks
// dropped.
std::string screen_rows_as_lines(const std::vector<ScreenRow>& rows);

// The rows drawn on a terminal in their colours and places; the colour is
// the normal one afterwards.
std::string screen_rows_as_drawing(const std::vector<ScreenRow>& rows);

}  // namespace kw
