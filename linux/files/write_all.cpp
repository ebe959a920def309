/*
 * Repeats write(2) until the text is used up, as one call may take only part or be interrupted by
 * a signal.
 */
#include "linux/files/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace kw {

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace kw
