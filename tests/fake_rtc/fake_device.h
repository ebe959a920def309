// The fake RTC: one device behind every device path, its fields kept in the
// state file, admitting one open at a time like a real /dev/rtcN.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "tests/fake_rtc/notification.h"
#include "tests/fake_rtc/unique_fd.h"

namespace kw::fake_rtc {

class FakeDevice {
 public:
  FakeDevice(std::string state_path, bool refuse_set)
      : state_path_(std::move(state_path)), refuse_set_(refuse_set) {}

  // An open of a device path with these open flags.
  void open(const Notification& call, unsigned open_flags);
  // An ioctl; false when `fd` is no RTC descriptor of the caller, so that
  // the call is none of the device's business.
  bool ioctl(const Notification& call, int fd, unsigned request, std::uint64_t argument);
  // A close of the caller's `fd`, whatever it is.
  void close(pid_t process, int fd);

 private:
  using Holder = std::pair<pid_t, int>;  // a process and its descriptor number

  bool is_open();
  bool holds(const Holder& holder);
  bool still_holds(const Holder& holder, const UniqueFd& own) const;
  void read_time(const Notification& call, std::uint64_t address);
  void set_time(const Notification& call, std::uint64_t address);

  std::string state_path_;
  bool refuse_set_;
  // Each RTC descriptor with the supervisor's own descriptor of the same
  // open file, which tells whether the process still holds it.
  std::map<Holder, UniqueFd> descriptors_;
};

}  // namespace kw::fake_rtc
