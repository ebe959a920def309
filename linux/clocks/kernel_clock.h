// The system clock, which keeps UTC, and the kernel's state beside it: the
// real ones, or a file that stands in for both (KRONWAVE_SYSTEM_CLOCK), so
// that no test touches them.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/clock_instant.h"

namespace kw {

class KernelClock {
 public:
  virtual ~KernelClock() = default;
  // UTC now.
  virtual struct timespec utc_now() = 0;
  virtual void set_utc(const struct timespec& utc) = 0;
  // Whether the machine's NTP client reports the system clock as
  // synchronised: the kernel (chrony, ntpd), or systemd-timesyncd's file
  // /run/systemd/timesync/synchronized (KRONWAVE_TIMESYNC names a file that
  // stands in for it).
  virtual bool synchronized() = 0;
  // Whether the kernel itself reports the clock as synchronised (STA_UNSYNC
  // clear: chrony with rtcsync, ntpd): it then writes the system clock into
  // the RTC every eleven minutes, adding its zone only where the first
  // setting of the zone at start marked the RTC local (an offset other than
  // 0). systemd-timesyncd keeps it unsynchronised where the RTC is local.
  virtual bool kernel_writes_rtc() = 0;
  // The kernel's time zone, minutes west of UTC; the clock is not moved.
  virtual void set_zone_offset(int minutes_west) = 0;
  // The kernel's time zone as last set; nothing where it cannot be read.
  virtual std::optional<int> zone_offset() = 0;
};

class RealKernelClock : public KernelClock {
 public:
  struct timespec utc_now() override;
  void set_utc(const struct timespec& utc) override;
  bool synchronized() override;
  bool kernel_writes_rtc() override;
  void set_zone_offset(int minutes_west) override;
  std::optional<int> zone_offset() override;
};

// Line 1 is a clock file's first line, read as UTC; a line "synchronized"
// says the kernel reports the clock as synchronised (so does the file that
// KRONWAVE_TIMESYNC names, where it exists; the real timesyncd file is not
// looked at); the zone offset set is
// recorded as a line "kernel-offset N". Setting writes line 1 anew, of the
// same kind, and keeps every other line. A file that does not exist is the
// system clock itself (a running clock at +0). The text read is kept while
// the file stays the same (the same entry, size and times, and changed
// before the read), so a run reads it again only after it has changed.
class KernelClockFile : public KernelClock {
 public:
  // Reads the file; one that cannot be understood throws PlatformError.
  explicit KernelClockFile(std::string path);

  struct timespec utc_now() override;
  void set_utc(const struct timespec& utc) override;
  bool synchronized() override;
  bool kernel_writes_rtc() override;
  void set_zone_offset(int minutes_west) override;
  std::optional<int> zone_offset() override;

 private:
  struct Content {
    ClockFileLine clock;
    std::string other_lines;  // each ended by "\n"
  };
  // What tells one state of the file from another without reading it.
  struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};
    bool operator==(const FileState& other) const;
  };
  Content read() const;
  Content read_file() const;
  void write(const Content& content);

  std::string path_;
  mutable std::optional<std::pair<FileState, Content>> kept_;
};

// The file that `file` names (KRONWAVE_SYSTEM_CLOCK), or the real system
// clock where it is null or empty.
std::unique_ptr<KernelClock> make_kernel_clock(const char* file);

// An instant of UTC as a clock shows it, and back.
ClockInstant utc_instant_of(const struct timespec& utc);
struct timespec utc_of(const ClockInstant& instant);

}  // namespace kw
