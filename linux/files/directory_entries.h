// The names in a directory, read straight from the kernel into a buffer of
// the reader's own: no allocation, so that a run that only looks names up
// never sets up the C library's heap.
#pragma once

#include <string>
#include <string_view>

namespace kw {

class DirectoryEntries {
 public:
  // Opens the directory (the current one for an empty name); a directory
  // that cannot be opened has no entries.
  explicit DirectoryEntries(const std::string& directory);
  ~DirectoryEntries();
  DirectoryEntries(const DirectoryEntries&) = delete;
  DirectoryEntries& operator=(const DirectoryEntries&) = delete;

  bool opened() const { return fd_ >= 0; }
  // The next entry's name ("." and ".." among them), valid until the next
  // call; empty after the last.
  std::string_view next();

 private:
  static constexpr std::size_t BUFFER_BYTES = 4096;

  int fd_ = -1;
  alignas(8) char buffer_[BUFFER_BYTES];
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
};

}  // namespace kw
