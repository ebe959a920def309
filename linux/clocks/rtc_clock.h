// The hardware clock (RTC) kept in local time as the programs' clock: its
// fields are the clock, and the system clock beside it keeps the UTC they
// stand for, the fields minus the offset of the configuration's clock type.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/platform.h"
#include "common/rtc_offset.h"
#include "linux/clocks/kernel_clock.h"
#include "linux/clocks/rtc_device.h"
#include "linux/clocks/zone_offsets.h"

namespace kw {

class RtcClock : public Clock, public SystemClockBeside {
 public:
  RtcClock(RtcDevice device, std::unique_ptr<KernelClock> system_clock);

  // The RTC fields, hundredths 00.
  ClockInstant read_instant() override;
  // The fields, or civil time of the system clock where they hold no valid
  // time.
  ClockInstant read_instant_to_set() override;
  // Sets the fields; a new time sets the system clock to the UTC they stand
  // for under `type_after` as well, a new clock type leaves it. The kernel
  // learns the offset of `type_after`.
  void set_instant(const ClockInstant& wanted, ClockSetting what, ClockType type_after) override;
  // The RTC is not read through the zone: summer time is never applied twice.
  std::string zone_keeping_summer_time() override { return ""; }
  SystemClockBeside* system_clock_beside() override { return this; }

  std::optional<ClockType> type_moved_elsewhere(ClockType recorded) override;
  bool kernel_wrote_utc() override;
  std::optional<ClockType> set_change_made_twice_right(ClockType recorded) override;
  bool step_stale_system_clock(ClockType recorded) override;
  void note_clock_type(ClockType type) override;
  std::string zone_keeping_no_summer_time() override;

 private:
  // The RTC against the system clock, both read now: the fields as a
  // second count (read as UTC) less the system clock, their year, and the
  // zone's offsets of that year with civil time's now.
  struct Measure {
    double fields_ahead = 0;
    int year = 0;
    RtcOffsets offsets;
  };
  Measure measure();
  // The zone's offsets of `year`, worked out once a run (the zone does not
  // change within one), and the one that the fields of `type` carry.
  const ZoneOffsets& offsets_in(int year);
  long offset_of(ClockType type, int year);
  // The kernel's zone offset: minutes west of UTC of the fields of `type`.
  void tell_kernel(ClockType type, int year);

  RtcDevice device_;
  std::unique_ptr<KernelClock> system_clock_;
  std::optional<std::pair<int, ZoneOffsets>> zone_offsets_;
};

// The RTC clock of the device named (empty: the usual one), with the system
// clock that `system_clock_file` names (KRONWAVE_SYSTEM_CLOCK; null: the
// real one). Unless the adjtime file says the RTC is read as local time, it
// throws PlatformError with the line that names the fix.
std::unique_ptr<Clock> make_rtc_clock(const std::string& device, const char* system_clock_file);

}  // namespace kw
