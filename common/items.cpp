#include "common/items.h"

#include <string>

#include "common/error_path.h"

namespace kw {

namespace {
constexpr char END_OF_FILE_MARK = 26;  // Ctrl-Z

bool is_item_end(char c) {
  return c == ',' || c == '\r' || c == '\n' || c == END_OF_FILE_MARK;
}
}  // namespace

bool ItemReader::take_more() {
  if (file_ == nullptr) return false;
  if (beyond_bound_) {
    operation_failed("the file holds more than " + std::to_string(most_bytes_) +
                     " bytes where its items are read");
  }
  std::string_view chunk = file_->read_chunk();
  if (chunk.empty()) {
    file_ = nullptr;
    return false;
  }
  if (chunk.size() > most_bytes_ - taken_) {
    beyond_bound_ = true;
    chunk = chunk.substr(0, most_bytes_ - taken_);
    if (chunk.empty()) return take_more();
  }
  taken_ += chunk.size();
  // Bytes already read are dropped, so the buffer holds one item at most.
  buffer_.erase(0, pos_);
  pos_ = 0;
  buffer_.append(chunk);
  return true;
}

int ItemReader::byte_at(std::size_t ahead) {
  while (pos_ + ahead >= buffer_.size()) {
    if (!take_more()) return END;
  }
  char c = buffer_[pos_ + ahead];
  return c == END_OF_FILE_MARK ? END : static_cast<unsigned char>(c);
}

std::size_t ItemReader::line_end_length() {
  int c = byte_at(0);
  if (c == '\n') return 1;
  if (c == '\r' && byte_at(1) == '\n') return 2;
  return 0;
}

void ItemReader::skip_to_item() {
  for (;;) {
    int c = byte_at(0);
    if (c == ' ' || c == '\t') {
      ++pos_;
    } else if (std::size_t line_end = line_end_length()) {
      pos_ += line_end;
    } else {
      return;
    }
  }
}

bool ItemReader::at_end() {
  skip_to_item();
  return byte_at(0) == END;
}

std::optional<std::string> ItemReader::next_item() {
  skip_to_item();
  if (byte_at(0) == END) return std::nullopt;

  // The item's length from the read position: up to a comma, a line end or
  // the end of the file; a carriage return without a line feed is kept.
  std::size_t length = 0;
  for (;;) {
    std::size_t hit = pos_ + length;
    while (hit < buffer_.size() && !is_item_end(buffer_[hit])) ++hit;
    if (hit == buffer_.size()) {
      length = buffer_.size() - pos_;
      if (!take_more()) break;
      continue;
    }
    length = hit - pos_;
    if (buffer_[hit] == '\r' && byte_at(length + 1) != '\n') {
      ++length;
      continue;
    }
    break;
  }
  std::string item = buffer_.substr(pos_, length);
  pos_ += length;
  if (byte_at(0) == ',') {
    ++pos_;
  } else {
    pos_ += line_end_length();
  }

  std::size_t kept = item.find_last_not_of(' ');
  item.erase(kept == std::string::npos ? 0 : kept + 1);
  return item;
}

}  // namespace kw
