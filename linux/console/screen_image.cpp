/*
 * Decodes a saved text screen, a header followed by character and attribute bytes, into rows of
 * cells, then renders the rows as plain lines or as a coloured drawing at their original
 * positions. Decoding walks the bytes by rising address, and cell_at relies on that order to add
 * rows and cells only at the end.
 */
#include "linux/console/screen_image.h"

#include "common/error_path.h"
#include "linux/console/ansi.h"
#include "linux/console/code_page.h"

namespace kw {

namespace {

constexpr std::size_t SEGMENT_AT = 1;
constexpr std::size_t OFFSET_AT = 3;
constexpr std::size_t LENGTH_AT = 5;
constexpr int BYTES_PER_CELL = 2;

// Low byte first: 0x34 0x12 reads as 0x1234. The casts keep bytes from 0x80 up from being
// sign-extended. Both bytes must lie within the view.
unsigned word_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// The index must equal the last call's or be one higher. A first row starting at column 5 holds
// column 7 in cells[2]. The reference is good until the next call, which may grow the vectors.
ScreenCell& cell_at(std::vector<ScreenRow>& rows, int cell_index) {
  int row = cell_index / SCREEN_COLUMNS;
  int column = cell_index % SCREEN_COLUMNS;
  if (rows.empty() || rows.back().row != row) rows.push_back(ScreenRow{row, column, {}});
  ScreenRow& current = rows.back();
  std::size_t index = static_cast<std::size_t>(column - current.first_column);
  if (index == current.cells.size()) current.cells.emplace_back();
  return current.cells[index];
}

}  // namespace

std::vector<ScreenRow> screen_image_rows(std::string_view file_contents) {
  if (file_contents.size() < SCREEN_IMAGE_HEADER_SIZE)
    operation_failed("the screen image is too short");
  unsigned segment = word_at(file_contents, SEGMENT_AT);
  unsigned offset = word_at(file_contents, OFFSET_AT);
  unsigned length = word_at(file_contents, LENGTH_AT);
  if (segment != COLOUR_TEXT_SEGMENT && segment != MONO_TEXT_SEGMENT) {
    operation_failed("the screen image is not one of the text display");
  }
  std::string_view image = file_contents.substr(SCREEN_IMAGE_HEADER_SIZE);
  // Keeps image[i] in range below; bytes beyond the length are ignored.
  if (image.size() < length) operation_failed("the screen image is shorter than its length");
  std::vector<ScreenRow> rows;
  for (unsigned i = 0; i < length; ++i) {
    unsigned address = offset + i;
    ScreenCell& cell = cell_at(rows, static_cast<int>(address / BYTES_PER_CELL));
    auto byte = static_cast<unsigned char>(image[i]);
    // The address decides, not i: an image at offset 3 begins with the attribute of cell 1, and
    // address 4 is the character of cell 2.
    if (address % BYTES_PER_CELL == 0) {
      cell.character = byte;
    } else {
      cell.attribute = byte;
    }
  }
  return rows;
}

std::string screen_rows_as_lines(const std::vector<ScreenRow>& rows) {
  std::string text;
  for (const ScreenRow& row : rows) {
    std::string line(static_cast<std::size_t>(row.first_column), ' ');
    for (const ScreenCell& cell : row.cells) append_code_page_437(line, cell.character);
    // For a row of blanks the search gives npos, and npos + 1 is 0, so the line becomes empty.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

std::string screen_rows_as_drawing(const std::vector<ScreenRow>& rows) {
  constexpr int FOREGROUND_BITS = 0x0F;
  constexpr int BACKGROUND_SHIFT = 4;
  constexpr int BACKGROUND_BITS = 0x07;
  std::string text;
  // No attribute byte equals -1, so the first cell sends its colours; after that only a change
  // does.
  int attribute = -1;
  for (const ScreenRow& row : rows) {
    text += cursor_sequence(row.row, row.first_column);
    for (const ScreenCell& cell : row.cells) {
      if (cell.attribute != attribute) {
        attribute = cell.attribute;
        // Attribute 0x1E gives foreground 14 on background 1; the top bit is dropped.
        text += colour_sequence(attribute & FOREGROUND_BITS,
                                (attribute >> BACKGROUND_SHIFT) & BACKGROUND_BITS);
      }
      append_code_page_437(text, cell.character);
    }
  }
  text += colour_sequence(NORMAL_FOREGROUND, NORMAL_BACKGROUND);
  return text;
}

}  // namespace kw
