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
  // configuration's owner that nobody else may open; another is replaced by
  // a fit one where this user is that owner or root, and else no lock is
  // taken. With no configuration no lock is taken.
  void take(std::string_view config_dir) override;
  void release() override;

 private:
  std::chrono::milliseconds longest_wait_;
  int fd_ = -1;
};

}  // namespace kw
