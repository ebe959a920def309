/*
 * Gives the commands their common steps between the command tail and the clock: reading, testing a
 * typed field, stepping with carry, and reporting. A field or step that is refused comes back as
 * an empty optional, and the caller then ends the run, as with time_not_right or step_refused. The
 * reports print only the texts handed to them, so a command can show a new time before the clock
 * is set.
 */
#include "kronwave/fields.h"

#include <algorithm>
#include <array>

#include "common/text.h"
#include "kronwave/startup.h"

namespace kw::tool {

namespace {

constexpr std::array<std::string_view, 9> SINGLE_DIGIT_FIELDS = {"01", "02", "03", "04", "05",
                                                                 "06", "07", "08", "09"};
constexpr std::string_view TEN = "10";

constexpr std::string_view WIDE_OLD_DATE = "OLD Date      : ";
constexpr std::string_view WIDE_OLD_TIME = "OLD Time      : ";
constexpr std::string_view WIDE_NEW_DATE = "NEW Date      : ";
constexpr std::string_view WIDE_NEW_TIME = "NEW Time      : ";
constexpr std::string_view SHORT_OLD_DATE = "OLD date: ";
constexpr std::string_view SHORT_OLD_TIME = "OLD time: ";
constexpr std::string_view SHORT_NEW_DATE = "NEW date: ";
constexpr std::string_view SHORT_NEW_TIME = "NEW time: ";

void print_labelled(Console& console, std::string_view label, std::string_view value) {
  console.print_line(std::string(label) + std::string(value));
}

}  // namespace

ClockReading read_clock(ToolState& state) {
  return read_clock(state.os.clock);
}

ClockReading read_clock_to_set(ToolState& state) {
  return read_clock_to_set(state.os.clock);
}

std::optional<std::string> check_field(std::string_view field, std::string_view limit) {
  std::string checked(field);
  bool single_digit = std::find(SINGLE_DIGIT_FIELDS.begin(), SINGLE_DIGIT_FIELDS.end(), field) !=
                      SINGLE_DIGIT_FIELDS.end();
  // Text order matches number order only at equal width, so a blank in front is replaced first: "
  // 7" sorts before "10", is not in the list and becomes "07". "00" takes the same path and comes
  // out unchanged.
  if (!single_digit && field < TEN) {
    checked.assign(1, '0');
    checked += last_chars(field, 1);
  }
  // The limit itself is refused: "23" passes HOUR_LIMIT, "24" does not.
  if (!(checked < limit)) return std::nullopt;
  return checked;
}

void time_not_right(ToolState& state) {
  finish(state, Ending::time_not_right);
}

void step_refused(ToolState& state) {
  finish(state, Ending::cant_make_time);
}

std::optional<Moment> hour_step(const Moment& moment, Direction direction) {
  // With true the step carries, so 23:30 forward is 00:30 on the next day; /H+ passes false and
  // keeps the date.
  return direction == Direction::forward ? next_hour(moment, true, tool_calendar)
                                         : previous_hour(moment, true, tool_calendar);
}

std::optional<Moment> minute_step(const Moment& moment, Direction direction) {
  return direction == Direction::forward ? next_minute(moment, true, tool_calendar)
                                         : previous_minute(moment, true, tool_calendar);
}

void save_step_record(ToolState& state, const ClockStep& step) {
  // The save goes in as a callback, so that record_clock_step still holds the step when the save
  // fails and can take it back.
  record_clock_step(state.os.clock, state.error_path, step,
                    [&state] { save_config(state.os.files, state.config_dir, state.config); });
}

void report_wide(ToolState& state, std::string_view old_date, std::string_view old_time,
                 std::string_view new_date, std::string_view new_time) {
  Console& console = state.os.console;
  print_labelled(console, WIDE_OLD_DATE, old_date);
  print_labelled(console, WIDE_OLD_TIME, old_time);
  print_labelled(console, WIDE_NEW_DATE, new_date);
  print_labelled(console, WIDE_NEW_TIME, new_time);
}

void report_short(ToolState& state, std::string_view old_date, std::string_view old_time,
                  std::string_view new_date, std::string_view new_time) {
  Console& console = state.os.console;
  console.print_line("");
  print_labelled(console, SHORT_OLD_DATE, old_date);
  print_labelled(console, SHORT_OLD_TIME, old_time);
  print_labelled(console, SHORT_NEW_DATE, new_date);
  print_labelled(console, SHORT_NEW_TIME, new_time);
}

}  // namespace kw::tool
