// Text files are read as items, not lines: leading blanks, tabs and line
// breaks are skipped, an item ends at a comma or at the end of a line, and
// trailing blanks are dropped. A Ctrl-Z ends the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kw {

class ItemReader {
 public:
  explicit ItemReader(std::string_view text) : text_(text) {}

  // True when no item is left: nothing but blanks and line breaks before
  // the end of the file (or a Ctrl-Z).
  bool at_end() const;

  // The next item, or nothing when the end of the file comes before it.
  std::optional<std::string> next_item();

 private:
  bool at_mark(std::size_t pos) const;
  bool line_end_at(std::size_t pos, std::size_t* length) const;
  // Where the next item starts: leading blanks, tabs and line breaks skipped.
  std::size_t item_start(std::size_t pos) const;

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace kw
