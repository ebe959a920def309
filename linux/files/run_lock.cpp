#include "linux/files/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <thread>

#include "common/config.h"
#include "common/error_path.h"
#include "linux/files/file_names.h"
#include "linux/files/files.h"
#include "linux/files/whole_files.h"
#include "linux/process/linux_platform.h"

namespace kw {

namespace {

// Read and write for the owner alone: only who may open the lock file can
// take its lock, whatever the descriptor's access.
constexpr mode_t LOCK_FILE_MODE = 0600;
constexpr mode_t OTHERS_ACCESS = 077;
constexpr uid_t ROOT = 0;

// The pause between two tries while another run holds the lock.
constexpr std::chrono::milliseconds RETRY_PAUSE{5};

std::optional<uid_t> owner_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_uid;
}

// Whether the open lock file is one that only the configuration's owner
// (and root) can open: that owner's, and open to nobody else.
bool fit_for_lock(int fd, uid_t config_owner) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && info.st_uid == config_owner &&
         (info.st_mode & OTHERS_ACCESS) == 0;
}

// Whether `path` still names the file open as `fd`: a run that replaced the
// lock file meanwhile has made another one the lock.
bool still_named(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The lock file, fit for the lock; -1 where no lock can be made. A lock
// file that others may open, or of another owner than the configuration's,
// is replaced by a fit one where this user may (the configuration's owner
// or root); an earlier reader of it holds up no one.
int open_lock_file(const std::string& path, uid_t config_owner) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, LOCK_FILE_MODE);
  // A new lock file that root makes belongs to the configuration's owner.
  if (fd >= 0 && ::geteuid() == ROOT && ::fchown(fd, config_owner, static_cast<gid_t>(-1)) != 0) {
    // A file system without owners: the lock file stays root's.
  }
  if (fd < 0 && errno == EEXIST) fd = open_regular_file(path, O_RDWR | O_NOFOLLOW);
  if (fd < 0) return -1;
  if (fit_for_lock(fd, config_owner)) return fd;
  bool may_replace = ::geteuid() == config_owner || ::geteuid() == ROOT;
  bool replaced = false;
  if (may_replace && still_named(fd, path)) {
    ignore_failure([&] {
      replace_with_private_file(path, LOCK_FILE_MODE, config_owner);
      replaced = true;
    });
  }
  ::close(fd);
  if (!replaced) return -1;
  fd = open_regular_file(path, O_RDWR | O_NOFOLLOW);
  if (fd >= 0 && fit_for_lock(fd, config_owner)) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Takes the lock of `fd`, trying until `deadline`; false when another run
// still holds it then. Where the file system has no locks, the run goes on.
bool lock_by(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(RETRY_PAUSE);
  }
}

}  // namespace

LinuxRunLock::LinuxRunLock(std::chrono::milliseconds longest_wait) : longest_wait_(longest_wait) {}

LinuxRunLock::~LinuxRunLock() {
  if (fd_ >= 0) ::close(fd_);
}

void LinuxRunLock::take(std::string_view config_dir) {
  std::string path = resolve_file_name(run_lock_path(config_dir));
  // With no configuration there is nothing to keep from interleaving.
  std::optional<uid_t> config_owner = owner_of(resolve_file_name(config_path(config_dir)));
  if (!config_owner) return;
  auto deadline = std::chrono::steady_clock::now() + longest_wait_;
  for (;;) {
    // A lock that cannot be made lets the run go on without it.
    if (fd_ < 0) fd_ = open_lock_file(path, *config_owner);
    if (fd_ < 0) return;
    if (!lock_by(fd_, deadline)) {
      throw PlatformError("the run lock " + path + " is held by another run: gave up waiting");
    }
    if (still_named(fd_, path)) return;
    ::close(fd_);
    fd_ = -1;
  }
}

void LinuxRunLock::release() {
  if (fd_ >= 0) {
    while (::flock(fd_, LOCK_UN) != 0 && errno == EINTR) {
    }
  }
}

}  // namespace kw
