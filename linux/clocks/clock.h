// The clocks: the operating system's clock in local time, and a clock kept
// in a file (stopped at an instant, or running at an offset).
#pragma once

#include <time.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/clock_instant.h"
#include "common/platform.h"
#include "linux/clocks/kernel_clock.h"
#include "linux/clocks/rtc_device.h"

namespace kw {

// The system clock read and set as local time. Every setting is also written
// to the RTC as the adjtime file says (its local fields or its UTC ones), so
// that it outlasts a restart; where that fails, the setting stands.
class SystemClock : public Clock {
 public:
  SystemClock(std::unique_ptr<KernelClock> system_clock, RtcDevice rtc);

  ClockInstant read_instant() override;
  void set_instant(const ClockInstant& wanted, ClockSetting what, ClockType type_after) override;
  std::string zone_keeping_summer_time() override;

 private:
  void keep_in_rtc(const struct timespec& utc);

  std::unique_ptr<KernelClock> system_clock_;
  RtcDevice rtc_;
};

class FileClock : public Clock {
 public:
  explicit FileClock(std::string path);

  // Reads the file; a file that cannot be understood (also a running clock
  // whose offset leaves the years 1 to 9999) throws PlatformError.
  ClockFileLine read_file() const;

  ClockInstant read_instant() override;
  void set_instant(const ClockInstant& wanted, ClockSetting what, ClockType type_after) override;
  // A stopped clock is a simulation: it never names a zone.
  std::string zone_keeping_summer_time() override;
  // A clock that runs keeps its offset from the system clock.
  ClockRunning running() override;

 private:
  struct Reading {
    ClockFileLine line;
    struct timespec system;
    ClockInstant shown;
  };

  // The file and the system clock, read once.
  Reading read() const;
  [[noreturn]] void cannot_be_understood(const std::string& why) const;
  // Writes the file anew, of the same kind, so that the clock shows `wanted`.
  void show_instant(const Reading& current, const ClockInstant& wanted);

  std::string path_;
};

// What a choice of KRONWAVE_CLOCK names: null, empty or "system" the system
// clock, "rtc" or "rtc:DEVICE" the RTC clock, anything else a clock file.
struct ChosenClock {
  enum class Kind { system_clock, rtc, clock_file };
  Kind kind = Kind::system_clock;
  // The RTC's device (empty for the usual one), or the clock file.
  std::string device_or_file;
};
ChosenClock chosen_clock(const char* choice);

// Whether a choice names a clock: empty, "system", "rtc", "rtc:" and an
// absolute path, or a clock file's absolute path or one starting "./".
// Anything else (a typo such as "RTC", a comment after the value, a bare
// name) names none, and no run takes it for a clock file.
bool choice_names_a_clock(std::string_view choice);

// The clock that KRONWAVE_CLOCK chooses (chosen_clock).
// The system clock is the file that KRONWAVE_SYSTEM_CLOCK names, where it is
// set. A clock file that cannot be understood, or an RTC that the system
// reads as UTC, throws PlatformError.
std::unique_ptr<Clock> make_clock(const char* choice);

}  // namespace kw
