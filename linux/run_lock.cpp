#include "linux/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "linux/file_names.h"

namespace kw {

namespace {

constexpr mode_t LOCK_FILE_MODE = 0666;
// Never a link, never a wait on a FIFO; the descriptor is no command's.
constexpr int OPEN_FLAGS = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The lock file, created when missing; -1 when it cannot be opened for
// writing or is not a regular file. A user who may not write it (nor, as a
// rule, the configuration beside it) so cannot hold up the other runs.
int open_lock_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | OPEN_FLAGS, LOCK_FILE_MODE);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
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
