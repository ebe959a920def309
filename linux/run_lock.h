// The run lock as an exclusive flock(2) on the lock file, held through one
// descriptor for the whole process; the lock ends at the latest with the
// process.
#pragma once

#include <string_view>

#include "common/run_lock.h"

namespace kw {

class LinuxRunLock : public RunLock {
 public:
  LinuxRunLock() = default;
  ~LinuxRunLock() override;
  LinuxRunLock(const LinuxRunLock&) = delete;
  LinuxRunLock& operator=(const LinuxRunLock&) = delete;

  void take(std::string_view path) override;
  void release() override;

 private:
  int fd_ = -1;
};

}  // namespace kw
