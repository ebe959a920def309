#include "wavewarden/system_clock_checks.h"

#include <string>
#include <string_view>

#include "common/text.h"
#include "wavewarden/guard_steps.h"

namespace kw::guard {

namespace {

constexpr std::string_view MOVED_TO_SUMMER =
    "The RTC was changed to Summertime elsewhere: Type of Time is now S";
constexpr std::string_view MOVED_TO_WINTER =
    "The RTC was changed to Wintertime elsewhere: Type of Time is now W";
constexpr std::string_view CHANGE_MADE_TWICE_SET_RIGHT =
    "The RTC was one hour off civil time, a change made twice, and is set to civil time";
constexpr std::string_view SYSTEM_CLOCK_STEPPED =
    "The system clock was one hour off the RTC and is set right";

// Logs the event, then prints it, also in quiet mode, as a change of the
// clock is printed.
void announce(GuardState& state, std::string_view message) {
  log_event(state, message);
  state.os.console.print_line(message);
}

// In a zone that keeps no summer time the RTC has no second offset to
// carry: the checks would take a right clock for one an hour off and move
// it. The run ends as the change itself would.
void refuse_zone_without_summer_time(GuardState& state, SystemClockBeside& system_clock) {
  std::string zone = system_clock.zone_keeping_no_summer_time();
  if (!zone.empty()) end_with(state, Ending::zone_keeps_no_summer_time, zone);
}

void record_clock_type(GuardState& state, ClockType type) {
  set_config_line(state.config, LINE_CLOCK_TYPE, type == ClockType::summer ? "S" : "W");
  save_config(state.os.files, state.config_dir, state.config);
}

}  // namespace

bool take_type_moved_elsewhere(GuardState& state) {
  SystemClockBeside* system_clock = state.os.clock.system_clock_beside();
  if (system_clock == nullptr) return false;
  refuse_zone_without_summer_time(state, *system_clock);
  char letter = last_char(state.config.line(LINE_CLOCK_TYPE));
  // Any other letter ends the run at the decision.
  if (letter != 'S' && letter != 'W') return false;
  ClockType recorded = clock_type_in(state.config);
  std::optional<ClockType> moved = system_clock->type_moved_elsewhere(recorded);
  // The kernel's own write of UTC: its next one would undo a relabel and
  // the change made after it, every hour. Line 1 keeps civil time's type.
  if (moved && system_clock->kernel_wrote_utc()) return true;
  if (moved) {
    record_clock_type(state, *moved);
    system_clock->note_clock_type(*moved);
    announce(state, *moved == ClockType::summer ? MOVED_TO_SUMMER : MOVED_TO_WINTER);
  } else if (std::optional<ClockType> civil = system_clock->set_change_made_twice_right(recorded)) {
    if (*civil != recorded) record_clock_type(state, *civil);
    announce(state, CHANGE_MADE_TWICE_SET_RIGHT);
  }
  return false;
}

void step_stale_system_clock(GuardState& state) {
  SystemClockBeside* system_clock = state.os.clock.system_clock_beside();
  if (system_clock == nullptr) return;
  if (system_clock->step_stale_system_clock(clock_type_in(state.config))) {
    announce(state, SYSTEM_CLOCK_STEPPED);
  }
}

}  // namespace kw::guard
