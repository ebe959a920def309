/*
 * Hands out directory names one by one from a buffer, which next() refills with getdents64 once
 * at_ reaches filled_. A failed read ends the listing as its real end does.
 */
#include "linux/files/directory_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace kw {

DirectoryEntries::DirectoryEntries(const std::string& directory) {
  fd_ = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

DirectoryEntries::~DirectoryEntries() {
  if (fd_ >= 0) ::close(fd_);
}

std::string_view DirectoryEntries::next() {
  if (fd_ < 0) return {};
  if (at_ >= filled_) {
    ssize_t got;
    do {
      got = ::getdents64(fd_, buffer_, sizeof buffer_);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return {};
    filled_ = static_cast<std::size_t>(got);
    at_ = 0;
  }
  const auto* entry = reinterpret_cast<const struct dirent64*>(buffer_ + at_);
  // Records vary in length; d_reclen leads to the next one.
  at_ += entry->d_reclen;
  return entry->d_name;
}

}  // namespace kw
