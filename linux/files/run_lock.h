// The run lock as an exclusive flock(2) on the lock file, held through one
// descriptor for the whole process; the lock ends at the latest with the
// process.
#pragma once

#include <chrono>
#include <string_view>

#include "common/run_lock.h"

namespace kw {

// How long a run waits for the run lock before it gives up.
inline constexpr std::chrono::milliseconds RUN_LOCK_LONGEST_WAIT = std::chrono::seconds(60);

class LinuxRunLock : public RunLock {
 public:
  // Once `longest_wait` has passed with the lock held by another run, take
  // throws PlatformError.
  explicit LinuxRunLock(std::chrono::milliseconds longest_wait = RUN_LOCK_LONGEST_WAIT);
  ~LinuxRunLock() override;
  LinuxRunLock(const LinuxRunLock&) = delete;
  LinuxRunLock& operator=(const LinuxRunLock&) = delete;

  // The lock file is fit for the lock only when it is a regular file of the
  // configuration's owner that nobody else may open. A run of that owner or
  // of root always holds the lock of the file that the name gives when take
  // returns: it mends an unfit one only while it holds that file's lock,
  // and takes the lock again where the name changed under it; where no lock
  // can be had it throws PlatformError. Another user's run takes a fit lock
  // file it may open, and else goes on without the lock. With no
  // configuration, or a configuration directory this run may not write,
  // no lock is needed.
  void take(std::string_view config_dir) override;
  void release() override;

 private:
  // Closes the lock file, and so lets its lock go.
  void let_go_of_lock_file();

  std::chrono::milliseconds longest_wait_;
  int fd_ = -1;
};

}  // namespace kw
