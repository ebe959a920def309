// The run lock: runs of the two programs do not interleave. A run holds it
// from its first read of the configuration to its end, except while it waits
// for a key or for a command it runs; a second run waits for it. It is not
// the lock that lock_file tests.
#pragma once

#include <string>
#include <string_view>

namespace kw {

// The lock file, beside the configuration. Its contents do not matter.
inline constexpr std::string_view RUN_LOCK_FILE_NAME = "Kronwave.lck";

inline std::string run_lock_path(std::string_view config_dir) {
  return std::string(config_dir) + std::string(RUN_LOCK_FILE_NAME);
}

class RunLock {
 public:
  virtual ~RunLock() = default;
  // Waits until this run holds the lock of the lock file beside the
  // configuration in `config_dir`, creating the file when it is missing. At
  // any moment at most one run holds it, and no user who may not write the
  // configuration can. A run of the configuration's owner or of root that
  // may write in the directory never goes on without it: where none can be
  // had (anything but a regular file under the name) the run ends with one
  // line on standard error and a failure. Any other run (a read-only
  // directory, another user) goes on without it where it may not use the
  // lock file. The wait is bounded: once it is over, the run ends with one
  // line on standard error and a failure.
  virtual void take(std::string_view config_dir) = 0;
  // Lets another run have the lock until take takes it again.
  virtual void release() = 0;
};

}  // namespace kw
