// The change to summer time (-S) and to winter time (-W), and the display of
// date, time and zone (-I, SEE).
#include "kronwave/season.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/clock_type_change.h"
#include "common/interrupted_change.h"
#include "common/summer_time_twice.h"
#include "common/text.h"
#include "kronwave/commands.h"
#include "kronwave/fields.h"
#include "kronwave/messages.h"
#include "kronwave/startup.h"

namespace kw::tool {

namespace {

constexpr std::string_view DATE_LABEL = "Date      : ";
constexpr std::string_view OLD_MARK = " (OLD)";
constexpr std::string_view NEW_MARK = " (NEW)";
constexpr std::string_view WINTERTIME_LABEL = "Wintertime: ";
constexpr std::string_view SUMMERTIME_LABEL = "Summertime: ";
constexpr std::string_view SHOW_DATE_LABEL = "Date: ";
constexpr std::string_view SHOW_TIME_LABEL = "It 's ";
constexpr std::string_view SHOW_TIME_BEFORE_ZONE = " now  (";
constexpr std::string_view SHOW_TIME_AFTER_ZONE = ")";

// What -S and -W differ in.
struct Change {
  ClockType from;  // line 1 names this type: the change runs
  ClockType to;    // line 1 names this type: the clock shows the target already
  Ending refusal;
  std::string_view refusal_log;  // empty: the refusal is not logged
  std::string_view old_label;
  std::string_view new_label;
  Direction direction;
  std::string_view log_message;
};

constexpr Change TO_SUMMERTIME = {
    ClockType::winter,          ClockType::summer,
    Ending::already_summertime, "",
    WINTERTIME_LABEL,           SUMMERTIME_LABEL,
    Direction::forward,         "Your Time is been changed from wintertime to summertime.",
};

constexpr Change TO_WINTERTIME = {
    ClockType::summer,
    ClockType::winter,
    Ending::already_wintertime,
    "This Time is wintertime!",
    SUMMERTIME_LABEL,
    WINTERTIME_LABEL,
    Direction::back,
    "This Time is been changed from summertime to wintertime",
};

// Line 2 as stored, case-sensitive: ending in "OFF" or in anything but "ON"
// lets the change run.
bool guard_is_on(const ConfigFile& config) {
  return !guard_switch_off(config, Program::tool) && guard_switch_on(config, Program::tool);
}

[[noreturn]] void change_type(ToolState& state, const Change& change) {
  Console& console = state.os.console;
  Moment as_read = read_clock(state).moment;
  HandlerInScope on_failure(state.error_path, [&state] { on_config_missing(state); });
  if (settle_interrupted_change(state.os, state.config_dir, state.config, Program::tool) ==
      Settlement::unsettled) {
    finish(state, Ending::change_unsettled);
  }
  if (guard_is_on(state.config)) finish(state, Ending::guard_is_on);
  std::optional<ClockType> named = named_clock_type(state.config);
  if (named == change.to) {
    if (!change.refusal_log.empty()) log_event(state, change.refusal_log);
    finish(state, change.refusal);
  }
  if (named != change.from) clock_type_bad(state);
  if (std::optional<SwitchRefusal> refusal = switch_refusal(state.os.clock)) {
    finish(state, refusal->ending, refusal->zone);
  }

  console.print_line("");
  console.print_line(std::string(DATE_LABEL) + display_date(as_read.date) + std::string(OLD_MARK));
  console.print_line(std::string(change.old_label) + as_read.time.time_text());
  // One hour forward or back with the carry into the date, worked out in
  // full before the clock is set; a refused step leaves the clock as it was.
  std::optional<Moment> shifted = hour_step(as_read, change.direction);
  if (!shifted) step_refused(state);
  change_clock_type(
      {state.os, state.config_dir, state.config, state.error_path},
      {as_read, *shifted, change.from, change.to}, [&] {
        console.print_line(std::string(DATE_LABEL) + display_date(shifted->date) +
                           std::string(NEW_MARK));
        console.print_line(std::string(change.new_label) + state.os.clock.clock_time_text());
        log_event(state, change.log_message);
      });
  finish(state);
}

}  // namespace

void clock_type_bad(ToolState& state) {
  finish(state, Ending::data_bad);
}

void change_to_summertime(ToolState& state) {
  change_type(state, TO_SUMMERTIME);
}

// A failure while -W sets the clock or writes the configuration ends the way
// -S does: "Kronwave.cfg is not found" and finish.
void change_to_wintertime(ToolState& state) {
  change_type(state, TO_WINTERTIME);
}

void show_clock(ToolState& state) {
  Console& console = state.os.console;
  Moment as_read = read_clock(state).moment;
  console.print_line("");
  std::string zone = config_value(state.config, LINE_ZONE_TIME);
  std::string zone_label = text_value(zone) == 0 ? std::string(UTC) : zone;
  console.print_line(std::string(SHOW_DATE_LABEL) + display_date(as_read.date));
  console.print_line(std::string(SHOW_TIME_LABEL) + as_read.time.time_text() +
                     std::string(SHOW_TIME_BEFORE_ZONE) + zone_label +
                     std::string(SHOW_TIME_AFTER_ZONE));
  finish(state);
}

}  // namespace kw::tool
