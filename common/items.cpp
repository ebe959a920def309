#include "common/items.h"

#include <array>
#include <string>

#include "common/error_path.h"

namespace kw {

namespace {

// The bytes that end an item: a comma, a line end, a Ctrl-Z.
constexpr std::array<bool, 256> ITEM_ENDS = [] {
  std::array<bool, 256> ends{};
  for (unsigned char c : {',', '\r', '\n', '\x1a'}) ends[c] = true;
  return ends;
}();

bool is_item_end(char c) {
  return ITEM_ENDS[static_cast<unsigned char>(c)];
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
  bytes_ = buffer_;
  return true;
}

int ItemReader::byte_after_more(std::size_t ahead) {
  while (pos_ + ahead >= bytes_.size()) {
    if (!take_more()) return END;
  }
  return byte_at(ahead);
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
    if (c == ' ' || c == '\t' || c == '\n') {
      ++pos_;
    } else if (c == '\r' && byte_at(1) == '\n') {
      pos_ += 2;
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
    while (hit < bytes_.size() && !is_item_end(bytes_[hit])) ++hit;
    if (hit == bytes_.size()) {
      length = bytes_.size() - pos_;
      if (!take_more()) break;
      continue;
    }
    length = hit - pos_;
    if (bytes_[hit] == '\r' && byte_at(length + 1) != '\n') {
      ++length;
      continue;
    }
    break;
  }
  std::string_view found = bytes_.substr(pos_, length);
  std::size_t kept = found.find_last_not_of(' ');
  std::optional<std::string> item(std::in_place,
                                  found.substr(0, kept == std::string_view::npos ? 0 : kept + 1));
  pos_ += length;
  if (byte_at(0) == ',') {
    ++pos_;
  } else {
    pos_ += line_end_length();
  }
  return item;
}

}  // namespace kw
