// The instant a clock shows and its text forms: what set_clock_date and
// set_clock_time take, what the clock texts show, and the first line of a
// clock file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kw {

inline constexpr int FIRST_SETTABLE_YEAR = 1980;
inline constexpr int LAST_SETTABLE_YEAR = 2099;
// The years a clock can show: a date text has four digits of year.
inline constexpr int FIRST_SHOWN_YEAR = 1;
inline constexpr int LAST_SHOWN_YEAR = 9999;

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const CalendarDate&) const = default;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const TimeOfDay&) const = default;
};

// One instant as a clock shows it.
struct ClockInstant {
  CalendarDate date;
  TimeOfDay time;
  int hundredths = 0;
  bool operator==(const ClockInstant&) const = default;
};

// True for a day of the Gregorian calendar (any year from 1).
bool is_calendar_date(const CalendarDate& date);

// True for an instant a clock can be set to: a real date of the years 1980
// to 2099, a time of day, hundredths 0 to 99.
bool is_settable_instant(const ClockInstant& instant);

// "M-D-Y": month and day of one or two digits, "-" or "/" between the
// fields, a year of four digits or of two (1900 plus it); only real dates of
// the years 1980 to 2099.
std::optional<CalendarDate> parse_set_date(std::string_view text);

// "H", "H:M" or "H:M:S", one or two digits each, "." for ":"; the missing
// fields are 0.
std::optional<TimeOfDay> parse_set_time(std::string_view text);

// mm-dd-yyyy.
std::string clock_date_text_of(const ClockInstant& instant);

// hh:mm:ss, with hundredths of 50 or more raising the seconds (carrying into
// the minutes and the hours), except at 23:59:59, which never rounds into
// the next day.
std::string clock_time_text_of(const ClockInstant& instant);

// The first line of a clock file: a stopped clock standing at an instant,
// or a running clock that shows the system's local time plus an offset.
struct ClockFileLine {
  enum class Kind { stopped, running };
  Kind kind = Kind::running;
  ClockInstant instant;          // for a stopped clock
  long long offset_seconds = 0;  // for a running clock
};

// The forms of that line, as a message names them.
inline constexpr std::string_view CLOCK_FILE_FORMS =
    "\"YYYY-MM-DD HH:MM:SS[.hh]\", \"+N\" or \"-N\"";

// Reads the first line of a clock file's text; nothing when it is none of
// "YYYY-MM-DD HH:MM:SS[.hh]", "+N" and "-N".
std::optional<ClockFileLine> parse_clock_file(std::string_view text);

// The whole text of a clock file holding `line`, ended by "\n".
std::string clock_file_text(const ClockFileLine& line);

}  // namespace kw
