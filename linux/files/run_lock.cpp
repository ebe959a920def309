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

// Whether `path` still names the file open as `fd`: a run that mended the
// lock file meanwhile has made another one the lock.
bool still_named(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Whether this run must hold the lock: it may mend the lock file (it is
// the configuration's owner or root) and may write in the configuration's
// directory. Any other run can rewrite nothing that the lock keeps whole.
bool must_hold_lock(const std::string& lock_path, uid_t config_owner) {
  uid_t user = ::geteuid();
  return (user == config_owner || user == ROOT) &&
         ::faccessat(AT_FDCWD, directory_of(lock_path).c_str(), W_OK, AT_EACCESS) == 0;
}

[[noreturn]] void lock_not_made(const std::string& path, const std::string& reason) {
  throw PlatformError("the run lock " + path + " cannot be taken: " + reason);
}

// The lock file opened, created where it is missing (the configuration's
// owner's alone). -1 where it cannot be opened and the run may go on
// without it; for a run that must hold the lock, PlatformError.
int open_lock_file(const std::string& path, uid_t config_owner, bool must_hold) {
  for (;;) {
    int fd =
        ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, LOCK_FILE_MODE);
    // A new lock file that root makes belongs to the configuration's owner.
    if (fd >= 0 && ::geteuid() == ROOT && ::fchown(fd, config_owner, static_cast<gid_t>(-1)) != 0) {
      // A file system without owners: the lock file stays root's.
    }
    if (fd < 0 && errno == EEXIST) {
      fd = open_regular_file(path, O_RDONLY | O_NOFOLLOW);
      // Removed between the two opens: make it again.
      if (fd < 0 && errno == ENOENT) continue;
    }
    if (fd >= 0 || !must_hold) return fd;
    lock_not_made(path, failure_reason(errno));
  }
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
  bool must_hold = must_hold_lock(path, *config_owner);
  // Set once this run has mended the lock file: where the new one is unfit
  // too, the file system cannot make one private (no owners or modes), and
  // the lock is held on it as it is.
  bool mended = false;
  auto deadline = std::chrono::steady_clock::now() + longest_wait_;
  for (;;) {
    if (fd_ < 0) fd_ = open_lock_file(path, *config_owner, must_hold);
    if (fd_ < 0) return;
    // A run that may not mend an unfit lock file neither waits for it nor
    // holds it: it goes on without the lock.
    if (!must_hold && !fit_for_lock(fd_, *config_owner)) {
      let_go_of_lock_file();
      return;
    }
    if (!lock_by(fd_, deadline)) {
      throw PlatformError("the run lock " + path + " is held by another run: gave up waiting");
    }
    // The lock is the file that the name gives; another run mended it
    // meanwhile, or it was made unfit and mended while this run waited.
    if (!still_named(fd_, path)) {
      let_go_of_lock_file();
      continue;
    }
    if (fit_for_lock(fd_, *config_owner) || (must_hold && mended)) return;
    // Unfit, and this run holds its lock: only the holder mends it, and
    // every other run waits for the new one.
    if (!must_hold) {
      let_go_of_lock_file();
      return;
    }
    std::optional<std::string> failure =
        failure_in([&] { replace_with_private_file(path, LOCK_FILE_MODE, *config_owner); });
    if (failure) lock_not_made(path, *failure);
    mended = true;
    let_go_of_lock_file();
  }
}

void LinuxRunLock::let_go_of_lock_file() {
  ::close(fd_);
  fd_ = -1;
}

void LinuxRunLock::release() {
  if (fd_ >= 0) {
    while (::flock(fd_, LOCK_UN) != 0 && errno == EINTR) {
    }
  }
}

}  // namespace kw
