// Text files are read as items, not lines: leading blanks, tabs and line
// breaks are skipped, an item ends at a comma or at the end of a line, and
// trailing blanks are dropped. A Ctrl-Z ends the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/platform.h"

namespace kw {

class ItemReader {
 public:
  // Reads a text already in memory, which outlives the reader.
  explicit ItemReader(std::string_view text) : bytes_(text) {}
  // Reads an open file, taking its bytes only as the items ask for them, so
  // that a reader that stops early never reads the rest. Its first
  // `most_bytes` bytes at most are read: a file that is longer where the
  // items need more is damaged data, and the read fails (the error path in
  // force), so a file without line breaks costs no more than the bound.
  ItemReader(InputFile& file, std::size_t most_bytes) : file_(&file), most_bytes_(most_bytes) {}

  // True when no item is left: nothing but blanks and line breaks before
  // the end of the file (or a Ctrl-Z).
  bool at_end();

  // The next item, or nothing when the end of the file comes before it.
  std::optional<std::string> next_item();

 private:
  static constexpr int END = -1;
  static constexpr char END_OF_FILE_MARK = 26;  // Ctrl-Z
  // The byte `ahead` places after the read position; END at the end of the
  // file or at a Ctrl-Z.
  int byte_at(std::size_t ahead) {
    if (pos_ + ahead >= bytes_.size()) return byte_after_more(ahead);
    char c = bytes_[pos_ + ahead];
    return c == END_OF_FILE_MARK ? END : static_cast<unsigned char>(c);
  }
  int byte_after_more(std::size_t ahead);
  // Takes the next bytes of the file into the buffer; false at its end.
  bool take_more();
  // The length of the line end at the read position, 0 when there is none.
  std::size_t line_end_length();
  // Moves past leading blanks, tabs and line breaks.
  void skip_to_item();

  // The bytes read from: the text in memory, or the file's bytes taken so
  // far from the current item on (kept in buffer_).
  std::string_view bytes_;
  std::string buffer_;
  std::size_t pos_ = 0;
  InputFile* file_ = nullptr;
  std::size_t most_bytes_ = 0;
  // The bytes taken from the file so far, and whether it held more than
  // the bound allowed to take.
  std::size_t taken_ = 0;
  bool beyond_bound_ = false;
};

}  // namespace kw
