// The zone commands /Z (whole hours) and /ZH (hours and a half): the old
// zone of line 12 taken off the clock, the new one put on, line 12 rewritten.
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"
#include "common/zone_text.h"
#include "kronwave/commands.h"
#include "kronwave/fields.h"
#include "kronwave/messages.h"
#include "kronwave/season.h"
#include "kronwave/startup.h"

namespace kw::tool {

namespace {

constexpr std::string_view OLD_DATE_LABEL = "OLD Date: ";
constexpr std::string_view OLD_TIME_LABEL = "OLD Time: ";
constexpr std::string_view NEW_DATE_LABEL = "New Date: ";
constexpr std::string_view NEW_TIME_LABEL = "New Time: ";
constexpr std::string_view LOG_ZONE_CHANGED = "This Time is changed to ";

// The arguments follow the command words at these positions, counted from 1.
constexpr std::size_t ZONE_ARGUMENT_POSITION = 3;       // after "/Z"
constexpr std::size_t HALF_ZONE_ARGUMENT_POSITION = 4;  // after "/ZH"
constexpr char ZERO_ZONE_MARK = '0';
constexpr std::string_view ZERO_ZONE = "0";
constexpr int MINUTES_OF_HALF_HOUR = 30;

// "UTC" when the number of the zone text without its "H" is 0.
std::string zone_display(std::string_view zone) {
  std::string_view number = zone;
  if (!number.empty() && number[0] == HALF_HOUR_MARK) number.remove_prefix(1);
  return text_value(number) == 0 ? std::string(UTC) : std::string(zone);
}

struct NewZone {
  std::string text;  // what line 12 gets
  ZoneOffset offset;
};

std::optional<NewZone> zone_argument(std::string_view argument) {
  if (!argument.empty() && argument[0] == ZERO_ZONE_MARK) {
    return NewZone{std::string(ZERO_ZONE), ZoneOffset{}};
  }
  std::optional<ZoneOffset> offset = signed_hours(argument);
  if (!offset) return std::nullopt;
  return NewZone{std::string(argument), *offset};
}

// /ZH takes signed hours only, so /ZH0 is refused like any other unsigned
// argument.
std::optional<NewZone> half_zone_argument(std::string_view argument) {
  std::optional<ZoneOffset> offset = signed_hours(argument);
  if (!offset) return std::nullopt;
  offset->half_hour = true;
  return NewZone{HALF_HOUR_MARK + std::string(argument), *offset};
}

using Step = std::optional<Moment> (*)(const Moment&, Direction);

// Takes `count` steps on the moment; false when the calendar refuses one.
bool take_steps(Moment& moment, int count, Step step, Direction direction) {
  for (int i = 0; i < count; ++i) {
    std::optional<Moment> next = step(moment, direction);
    if (!next) return false;
    moment = *next;
  }
  return true;
}

// Minutes first, then hours, against the offset.
bool take_zone_off(Moment& moment, const ZoneOffset& zone) {
  if (zone.sign == 0) return true;
  Direction off = zone.sign > 0 ? Direction::back : Direction::forward;
  return (!zone.half_hour || take_steps(moment, MINUTES_OF_HALF_HOUR, minute_step, off)) &&
         take_steps(moment, zone.hours, hour_step, off);
}

// Hours first, then minutes, with the offset.
bool put_zone_on(Moment& moment, const ZoneOffset& zone) {
  if (zone.sign == 0) return true;
  Direction on = zone.sign > 0 ? Direction::forward : Direction::back;
  return take_steps(moment, zone.hours, hour_step, on) &&
         (!zone.half_hour || take_steps(moment, MINUTES_OF_HALF_HOUR, minute_step, on));
}

[[noreturn]] void change_zone(ToolState& state, const std::optional<NewZone>& new_zone) {
  Console& console = state.os.console;
  std::string old_zone = config_value(state.config, LINE_ZONE_TIME);
  std::optional<ZoneOffset> old_offset = recorded_zone(old_zone);
  // The argument not understood is refused before a zone in line 12 of no
  // known form.
  if (!new_zone) finish(state, Ending::zone_argument_refused);
  if (!old_offset) finish(state, Ending::zone_line_refused);

  Moment as_read = read_clock(state).moment;
  console.print_line(std::string(OLD_DATE_LABEL) + as_read.date.date_text());
  console.print_line(std::string(OLD_TIME_LABEL) + as_read.time.time_text() + " (" +
                     zone_display(old_zone) + ")");

  // While the guard is not OFF, the summer hour comes off around the change.
  bool summer_hour_off = false;
  if (!guard_switch_off(state.config, Program::tool)) {
    std::optional<ClockType> named = named_clock_type(state.config);
    if (!named) clock_type_bad(state);
    summer_hour_off = *named == ClockType::summer;
  }

  // The whole move is worked out before the clock is set, so that a refused
  // step leaves the clock as it was; a move that comes back to the moment as
  // read sets nothing, so the clock keeps its hundredths.
  Moment moved = as_read;
  bool done = (!summer_hour_off || take_steps(moved, 1, hour_step, Direction::back)) &&
              take_zone_off(moved, *old_offset) && put_zone_on(moved, new_zone->offset) &&
              (!summer_hour_off || take_steps(moved, 1, hour_step, Direction::forward));
  if (!done) step_refused(state);
  ClockType clock_type = clock_type_in(state.config);
  if (moved != as_read) set_moment(state.os.clock, moved, ClockSetting::new_time, clock_type);

  std::string new_display = new_zone->text == ZERO_ZONE ? std::string(UTC) : new_zone->text;
  Moment now = read_clock(state).moment;
  console.print_line(std::string(NEW_DATE_LABEL) + now.date.date_text());
  console.print_line(std::string(NEW_TIME_LABEL) + now.time.time_text() + " (" + new_display + ")");
  log_event(state, std::string(LOG_ZONE_CHANGED) + new_display);
  set_config_line(state.config, LINE_ZONE_TIME, new_zone->text);
  save_step_record(state, {as_read, moved, ClockSetting::new_time, clock_type});
  finish(state);
}

}  // namespace

void zone_in_hours(ToolState& state) {
  change_zone(state, zone_argument(chars_at(state.tail, ZONE_ARGUMENT_POSITION)));
}

void zone_in_half_hours(ToolState& state) {
  change_zone(state, half_zone_argument(chars_at(state.tail, HALF_ZONE_ARGUMENT_POSITION)));
}

}  // namespace kw::tool
