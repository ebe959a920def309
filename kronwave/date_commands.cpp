// The commands on the day, the month and the year: /D, /DM, /Y, /DD and the
// steps /D+, /D-, /DM+, /DM-, /Y+, /Y-. The time of day is never changed.
#include <algorithm>
#include <string>
#include <string_view>

#include "common/text.h"
#include "kronwave/commands.h"
#include "kronwave/fields.h"
#include "kronwave/startup.h"

namespace kw::tool {

namespace {

// Fields cut from the end of the command tail.
constexpr std::size_t FIELD_WIDTH = 2;
constexpr std::size_t YEAR_WIDTH = 4;
constexpr std::size_t DATE_ARGUMENT_WIDTH = 10;
// Positions in the date argument dd-mm-yyyy, counted from 1.
constexpr std::size_t DATE_SEPARATOR_POSITION = 3;
constexpr std::size_t MONTH_POSITION = 4;

constexpr std::string_view ZERO_FIELD = "00";
constexpr std::string_view FIRST_YEAR = "1980";
constexpr std::string_view YEAR_LIMIT = "2200";
constexpr std::string_view FEBRUARY = "02";
constexpr std::string_view DECEMBER = "12";
constexpr std::string_view JANUARY = "01";
constexpr std::string_view FIRST_DAY = "01";
constexpr std::string_view LAST_DAY = "31";
constexpr std::string_view MONTHS_OF_30_DAYS[] = {"04", "06", "09", "11"};
// /Y hands its date to the clock with this separator.
constexpr char YEAR_COMMAND_SEPARATOR = '/';

bool is_month_of_30_days(std::string_view month) {
  return std::find(std::begin(MONTHS_OF_30_DAYS), std::end(MONTHS_OF_30_DAYS), month) !=
         std::end(MONTHS_OF_30_DAYS);
}

// The day field tested against the month and the year; gives it with its
// zero put in front.
std::string day_test(ToolState& state, std::string_view day_field, std::string_view month,
                     std::string_view year) {
  if (day_field == ZERO_FIELD) time_not_right(state);
  std::optional<std::string> day = check_field(day_field, DAY_LIMIT);
  if (!day) time_not_right(state);
  bool fits = true;
  if (*day == "29") {
    fits = month != FEBRUARY || leap_list_day_check.contains(year);
  } else if (*day == "30") {
    fits = month != FEBRUARY;
  } else if (*day == LAST_DAY) {
    fits = month != FEBRUARY && !is_month_of_30_days(month);
  }
  if (!fits) time_not_right(state);
  return *day;
}

std::string month_test(ToolState& state, std::string_view month_field) {
  if (month_field == ZERO_FIELD) time_not_right(state);
  std::optional<std::string> month = check_field(month_field, MONTH_LIMIT);
  if (!month) time_not_right(state);
  return *month;
}

void year_test(ToolState& state, std::string_view year_field) {
  if (year_field < FIRST_YEAR || !(year_field < YEAR_LIMIT)) time_not_right(state);
}

enum class Report { wide, short_lines };

// The times of a date report are both the one reading after the date was set.
[[noreturn]] void report_set_date(ToolState& state, const DateFields& as_read,
                                  const DateFields& set, Report report) {
  std::string time = state.os.clock.clock_time_text();
  if (report == Report::wide) {
    report_wide(state, display_date(as_read), time, display_date(set), time);
  } else {
    report_short(state, display_date(as_read), time, display_date(set), time);
  }
  finish(state);
}

[[noreturn]] void set_date(ToolState& state, const ClockReading& as_read, const DateFields& date,
                           Report report, char separator = '-') {
  set_clock_date(state.os.clock, as_read, date.date_text(separator), clock_type_in(state.config));
  report_set_date(state, as_read.moment.date, date, report);
}

// A year step refused by the tool's limits leaves the clock alone.
[[noreturn]] void set_stepped_year(ToolState& state, const ClockReading& as_read,
                                   const std::optional<DateFields>& stepped) {
  if (!stepped) step_refused(state);
  set_date(state, as_read, *stepped, Report::short_lines);
}

}  // namespace

void set_day(ToolState& state) {
  ClockReading reading = read_clock_to_set(state);
  const DateFields& as_read = reading.moment.date;
  DateFields date = as_read;
  date.day = day_test(state, last_chars(state.tail, FIELD_WIDTH), as_read.month, as_read.year);
  set_date(state, reading, date, Report::wide);
}

void set_month(ToolState& state) {
  ClockReading reading = read_clock_to_set(state);
  const DateFields& as_read = reading.moment.date;
  DateFields date = as_read;
  date.month = month_test(state, last_chars(state.tail, FIELD_WIDTH));
  set_date(state, reading, date, Report::wide);
}

void set_year(ToolState& state) {
  ClockReading reading = read_clock_to_set(state);
  const DateFields& as_read = reading.moment.date;
  DateFields date = as_read;
  date.year = std::string(last_chars(state.tail, YEAR_WIDTH));
  year_test(state, date.year);
  set_date(state, reading, date, Report::wide, YEAR_COMMAND_SEPARATOR);
}

void set_whole_date(ToolState& state) {
  ClockReading reading = read_clock_to_set(state);
  std::string_view argument = last_chars(state.tail, DATE_ARGUMENT_WIDTH);
  char separator = char_at(argument, DATE_SEPARATOR_POSITION);
  if (separator != '-' && separator != '/') time_not_right(state);
  std::string_view day_field = first_chars(argument, FIELD_WIDTH);
  std::string_view month_field = chars_at(argument, MONTH_POSITION, FIELD_WIDTH);
  std::string_view year_field = last_chars(argument, YEAR_WIDTH);
  // The day is tested against the month as typed, before its zero is put in.
  DateFields date;
  date.day = day_test(state, day_field, month_field, year_field);
  date.month = month_test(state, month_field);
  year_test(state, year_field);
  date.year = std::string(year_field);
  set_date(state, reading, date, Report::wide);
}

void day_plus(ToolState& state) {
  ClockReading reading = read_clock(state);
  const DateFields& as_read = reading.moment.date;
  std::optional<DateFields> next = next_day(as_read, leap_list_forward, false, tool_calendar);
  if (!next) step_refused(state);
  set_date(state, reading, *next, Report::short_lines);
}

void day_minus(ToolState& state) {
  ClockReading reading = read_clock(state);
  const DateFields& as_read = reading.moment.date;
  DateFields date = as_read;
  // Within the month: the first becomes the 31st, which a shorter month lacks.
  date.day = as_read.day == FIRST_DAY ? std::string(LAST_DAY) : step_field(as_read.day, -1);
  set_date(state, reading, date, Report::short_lines);
}

void month_plus(ToolState& state) {
  ClockReading reading = read_clock(state);
  const DateFields& as_read = reading.moment.date;
  DateFields date = as_read;
  date.month = as_read.month == DECEMBER ? std::string(JANUARY) : step_field(as_read.month, +1);
  set_date(state, reading, date, Report::short_lines);
}

void month_minus(ToolState& state) {
  ClockReading reading = read_clock(state);
  const DateFields& as_read = reading.moment.date;
  DateFields date = as_read;
  date.month = as_read.month == JANUARY ? std::string(DECEMBER) : step_field(as_read.month, -1);
  set_date(state, reading, date, Report::short_lines);
}

void year_plus(ToolState& state) {
  ClockReading reading = read_clock(state);
  const DateFields& as_read = reading.moment.date;
  set_stepped_year(state, reading, next_year(as_read, tool_calendar));
}

void year_minus(ToolState& state) {
  ClockReading reading = read_clock(state);
  const DateFields& as_read = reading.moment.date;
  set_stepped_year(state, reading, previous_year(as_read, tool_calendar));
}

}  // namespace kw::tool
