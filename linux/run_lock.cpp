#include "linux/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "linux/file_names.h"
#include "linux/files.h"

namespace kw {

namespace {

// The lock file, created when missing; -1 when it cannot be opened for
// writing or is not a regular file (never a link, a FIFO or a device). A user
// who may not write it (nor, as a rule, the configuration beside it) so
// cannot hold up the other runs.
int open_lock_file(const std::string& path) {
  return open_regular_file(path, O_RDWR | O_CREAT | O_NOFOLLOW);
}

void lock_waiting(int fd, int operation) {
  while (::flock(fd, operation) != 0 && errno == EINTR) {
  }
}

}  // namespace

LinuxRunLock::~LinuxRunLock() {
  if (fd_ >= 0) ::close(fd_);
}

void LinuxRunLock::take(std::string_view path) {
  if (fd_ < 0) fd_ = open_lock_file(resolve_file_name(path));
  // A lock that cannot be made lets the run go on without it.
  if (fd_ >= 0) lock_waiting(fd_, LOCK_EX);
}

void LinuxRunLock::release() {
  if (fd_ >= 0) lock_waiting(fd_, LOCK_UN);
}

}  // namespace kw
