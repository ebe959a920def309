#include "common/items.h"

namespace kw {

namespace {
constexpr char END_OF_FILE_MARK = 26;  // Ctrl-Z
}

bool ItemReader::at_mark(std::size_t pos) const {
  return pos >= text_.size() || text_[pos] == END_OF_FILE_MARK;
}

bool ItemReader::line_end_at(std::size_t pos, std::size_t* length) const {
  if (text_[pos] == '\n') {
    *length = 1;
    return true;
  }
  if (text_[pos] == '\r' && pos + 1 < text_.size() && text_[pos + 1] == '\n') {
    *length = 2;
    return true;
  }
  return false;
}

std::size_t ItemReader::item_start(std::size_t pos) const {
  std::size_t line_end = 0;
  while (!at_mark(pos)) {
    if (text_[pos] == ' ' || text_[pos] == '\t') {
      ++pos;
    } else if (line_end_at(pos, &line_end)) {
      pos += line_end;
    } else {
      break;
    }
  }
  return pos;
}

bool ItemReader::at_end() const {
  return at_mark(item_start(pos_));
}

std::optional<std::string> ItemReader::next_item() {
  pos_ = item_start(pos_);
  if (at_mark(pos_)) return std::nullopt;

  std::size_t start = pos_;
  std::size_t line_end = 0;
  while (!at_mark(pos_) && text_[pos_] != ',' && !line_end_at(pos_, &line_end)) ++pos_;
  std::string item(text_.substr(start, pos_ - start));
  if (!at_mark(pos_)) pos_ += text_[pos_] == ',' ? 1 : line_end;

  std::size_t kept = item.find_last_not_of(' ');
  item.erase(kept == std::string::npos ? 0 : kept + 1);
  return item;
}

}  // namespace kw
