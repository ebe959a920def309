/*
 * Reports the clock in use and where it was chosen. For a clock other than the RTC, show_clock
 * goes on to build that clock from the choice text and test whether its zone already keeps summer
 * time, which is reported as a wrong point. The state is only read here, apart from its report.
 */
#include <memory>
#include <optional>

#include "common/endings.h"
#include "common/summer_time_twice.h"
#include "linux/clocks/clock.h"
#include "linux/clocks/clock_choice.h"
#include "linux/clocks/rtc_device.h"
#include "linux/process/linux_platform.h"
#include "status/labels.h"
#include "status/steps.h"
#include "status/time_texts.h"

namespace kw::status {

namespace {

std::string clock_named(const ClockInUse& clock) {
  switch (clock.kind) {
    case ClockInUse::Kind::rtc:
      return RtcDevice(clock.device_or_file).name();
    case ClockInUse::Kind::clock_file:
      return "the clock file " + clock.device_or_file;
    case ClockInUse::Kind::system_clock:
      break;
  }
  return "the system clock";
}

// A stopped file gives a fixed instant; a running one gives only its distance from the system's
// local time.
std::string clock_file_line_text(const ClockFileLine& line) {
  if (line.kind == ClockFileLine::Kind::stopped) return instant_text(line.instant) + ", stopped";
  return "the system's local time " + offset_text(line.offset_seconds) + ", running";
}

// A clock read as local time through a zone that keeps summer time itself
// is switched by neither program.
void show_clock_read_in_zone(StatusState& state) {
  const ClockInUse& clock = state.clock;
  // Making the clock, reading its file and testing its zone all sit in the try, so a PlatformError
  // from one of them becomes a report line and a wrong point.
  try {
    std::unique_ptr<Clock> programs_clock = make_clock(clock.choice.c_str());
    if (clock.kind == ClockInUse::Kind::clock_file) {
      state.report.show(CLOCK_FILE_LABEL,
                        clock_file_line_text(FileClock(clock.device_or_file).read_file()));
    }
    if (std::optional<std::string> zone = summer_time_twice_zone(*programs_clock)) {
      // The ending's own text names its first fix.
      state.report.wrong(
          ending_text(Ending::summer_time_twice, *zone) + "; or choose the RTC",
          "KRONWAVE_CLOCK=rtc in " + state.config_dir + std::string(CLOCK_CHOICE_FILE));
    }
  } catch (const PlatformError& failure) {
    state.report.show(CLOCK_FILE_LABEL, failure.what());
    state.report.wrong(failure.what(), "name a clock file in KRONWAVE_CLOCK");
  }
}

}  // namespace

void show_clock(StatusState& state) {
  state.report.show(CLOCK_LABEL, clock_named(state.clock) + " (" + state.clock.made_in + ")");
  if (!state.rtc_in_use()) show_clock_read_in_zone(state);
}

}  // namespace kw::status
