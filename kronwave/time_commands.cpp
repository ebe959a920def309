// The commands on the hours, minutes and seconds: /H, /M, /HM, the /T and /R
// families with their start key, /RA, and the steps /H+, /H-, /M+, /M-.
#include <string>
#include <string_view>

#include "common/text.h"
#include "kronwave/commands.h"
#include "kronwave/fields.h"
#include "kronwave/startup.h"

namespace kw::tool {

namespace {

constexpr char CTRL_C = 3;
constexpr char ENTER = 13;

constexpr std::string_view MINUTE_EXAMPLE_1 = "Example: Kronwave /M 12";
constexpr std::string_view MINUTE_EXAMPLE_2 = "12 meant that is December Also 1-12";
constexpr std::string_view PUSH_TO_START = "Push (A) Abort or (ENTER) To Start new Time";
constexpr std::string_view NEW_TIME_START = "New Time start!";
constexpr std::string_view START_NEW_TIME = "Start new time!";
constexpr std::string_view RESET_WARNING = "WARNING: TIME AND DATE WILL RESETED!";
constexpr std::string_view ARE_YOU_SURE = "Are you sure?";
constexpr std::string_view DEFAULT_MARK = " (default)";
constexpr std::string_view DEFAULT_DATE = "01-01-1994";
constexpr std::string_view DEFAULT_TIME = "00:00:00";

// Fields cut from the end of the command tail.
constexpr std::size_t FIELD_WIDTH = 2;
constexpr std::size_t TIME_ARGUMENT_WIDTH = 5;
// The separator of the time argument is the first of its last three characters.
constexpr std::size_t SEPARATOR_FROM_END = 3;
constexpr char TIME_SEPARATOR = ':';
// Hour fields that /H alone refuses.
constexpr std::string_view REFUSED_HOUR_FIELDS[] = {" /", " @", " *", " ^"};
// The hours and minutes of a time text with their separators, "hh:mm:".
constexpr std::size_t HOURS_AND_MINUTES_WIDTH = 6;

std::string time_of(std::string_view hour, std::string_view minute, std::string_view second) {
  return std::string(hour) + ":" + std::string(minute) + ":" + std::string(second);
}

// The report of a command that set the time: the date stays, the new time is
// what the clock now shows.
[[noreturn]] void report_set_time(ToolState& state, const Moment& as_read) {
  std::string date = display_date(as_read.date);
  report_wide(state, date, as_read.time.time_text(), date, state.os.clock.clock_time_text());
  finish(state);
}

struct HoursAndMinutes {
  std::string hour;
  std::string minute;
};

// The hours and minutes of the time argument, tested; a refusal ends the run.
HoursAndMinutes checked_time_argument(ToolState& state) {
  std::string_view argument = last_chars(state.tail, TIME_ARGUMENT_WIDTH);
  if (char_at(last_chars(argument, SEPARATOR_FROM_END), 1) != TIME_SEPARATOR) {
    time_not_right(state);
  }
  std::optional<std::string> hour = check_field(first_chars(argument, FIELD_WIDTH), HOUR_LIMIT);
  if (!hour) time_not_right(state);
  std::optional<std::string> minute = check_field(last_chars(argument, FIELD_WIDTH), MINUTE_LIMIT);
  if (!minute) time_not_right(state);
  return {*hour, *minute};
}

// Waits for ENTER, A or Ctrl-C; gives back only on ENTER. An input that ends
// first leaves the time as it was, and the run has failed.
void await_start_key(ToolState& state) {
  for (;;) {
    Key key = wait_for_key(state, ExitStatus::failed);
    if (key.is(CTRL_C)) finish(state, Ending::ctrl_c);
    if (key.is(ENTER)) return;
    if (is_letter_key(key, 'A')) finish(state, Ending::start_aborted);
  }
}

// Sets the time that one step of the hours or minutes gives; without carry
// such a step is never refused.
[[noreturn]] void step_time(ToolState& state, const Moment& as_read, const Moment& stepped) {
  set_moment(state.os.clock, stepped, ClockSetting::new_time, clock_type_in(state.config));
  std::string date = display_date(as_read.date);
  report_short(state, date, as_read.time.time_text(), date, stepped.time.time_text());
  finish(state);
}

// Sets the time of day, the date kept as read.
void set_time_of_day(ToolState& state, const ClockReading& as_read, std::string_view time) {
  set_clock_time(state.os.clock, as_read, time, clock_type_in(state.config));
}

// The hours and minutes of a time text with the start seconds after them.
std::string restarted_time(const Moment& moment, std::string_view seconds) {
  return std::string(first_chars(moment.time.time_text(), HOURS_AND_MINUTES_WIDTH)) +
         std::string(seconds);
}

}  // namespace

void set_hours(ToolState& state) {
  ClockReading reading = read_clock_to_set(state);
  const Moment& as_read = reading.moment;
  std::string_view field = last_chars(state.tail, FIELD_WIDTH);
  for (std::string_view refused : REFUSED_HOUR_FIELDS) {
    if (field == refused) time_not_right(state);
  }
  std::optional<std::string> hour = check_field(field, HOUR_LIMIT);
  if (!hour) time_not_right(state);
  set_time_of_day(state, reading, time_of(*hour, as_read.time.minute, as_read.time.second));
  report_set_time(state, as_read);
}

void set_minutes(ToolState& state) {
  ClockReading reading = read_clock_to_set(state);
  const Moment& as_read = reading.moment;
  std::optional<std::string> minute =
      check_field(last_chars(state.tail, FIELD_WIDTH), MINUTE_LIMIT);
  if (!minute) {
    Console& console = state.os.console;
    console.print_line(MINUTE_EXAMPLE_1);
    console.print_line("");
    console.print_line(MINUTE_EXAMPLE_2);
    time_not_right(state);
  }
  set_time_of_day(state, reading, time_of(as_read.time.hour, *minute, as_read.time.second));
  report_set_time(state, as_read);
}

void set_hours_and_minutes(ToolState& state) {
  ClockReading reading = read_clock_to_set(state);
  HoursAndMinutes given = checked_time_argument(state);
  set_time_of_day(state, reading, time_of(given.hour, given.minute, reading.moment.time.second));
  report_set_time(state, reading.moment);
}

void start_new_time(ToolState& state) {
  Moment as_read = read_clock(state).moment;
  HoursAndMinutes given = checked_time_argument(state);
  std::string new_time = time_of(given.hour, given.minute, state.start_seconds);
  std::string date = display_date(as_read.date);
  report_wide(state, date, as_read.time.time_text(), date, new_time);
  state.os.console.print_line("");
  state.os.console.print_line(PUSH_TO_START);
  await_start_key(state);
  state.os.console.print_line(NEW_TIME_START);
  // The date as it stands after the wait.
  set_time_of_day(state, read_clock(state), new_time);
  finish(state);
}

void restart_seconds(ToolState& state) {
  Moment as_read = read_clock(state).moment;
  // Hours and minutes are fixed now, however long the user waits.
  std::string new_time = restarted_time(as_read, state.start_seconds);
  std::string date = display_date(as_read.date);
  state.os.console.print_line("");
  report_wide(state, date, as_read.time.time_text(), date, new_time);
  state.os.console.print_line(PUSH_TO_START);
  std::string config_before = state.config.stored_text;
  await_start_key(state);
  ClockReading after_wait = read_clock(state);
  // Another run that changed the configuration meanwhile may have stepped
  // the clock (-S, -W, a zone): the hours and minutes are taken as they
  // stand now, so that its step is kept.
  if (state.config.stored_text != config_before) {
    new_time = restarted_time(after_wait.moment, state.start_seconds);
  }
  set_time_of_day(state, after_wait, new_time);
  state.os.console.print_line(START_NEW_TIME);
  finish(state);
}

void reset_date_and_time(ToolState& state) {
  Moment as_read = read_clock(state).moment;
  Console& console = state.os.console;
  console.print_line(RESET_WARNING);
  console.print_line(ARE_YOU_SURE);
  for (;;) {
    Key key = wait_for_key(state, ExitStatus::failed);
    if (is_letter_key(key, 'Y')) break;
    if (is_letter_key(key, 'N')) finish(state, Ending::reset_declined);
  }
  DateFields default_date = DateFields::from_date_text(DEFAULT_DATE);
  set_moment(state.os.clock, {TimeFields::from_time_text(DEFAULT_TIME), default_date},
             ClockSetting::new_time, clock_type_in(state.config));
  report_wide(state, display_date(as_read.date), as_read.time.time_text(),
              display_date(default_date) + std::string(DEFAULT_MARK),
              state.os.clock.clock_time_text() + std::string(DEFAULT_MARK));
  finish(state);
}

void hour_plus(ToolState& state) {
  Moment as_read = read_clock(state).moment;
  step_time(state, as_read, *next_hour(as_read, false, tool_calendar));
}

void hour_minus(ToolState& state) {
  Moment as_read = read_clock(state).moment;
  step_time(state, as_read, *previous_hour(as_read, false, tool_calendar));
}

void minute_plus(ToolState& state) {
  Moment as_read = read_clock(state).moment;
  step_time(state, as_read, *next_minute(as_read, false, tool_calendar));
}

void minute_minus(ToolState& state) {
  Moment as_read = read_clock(state).moment;
  step_time(state, as_read, *previous_minute(as_read, false, tool_calendar));
}

}  // namespace kw::tool
