// Date and time fields as texts and the field steps of both programs. Leap
// years are not computed: each step looks the year up in a fixed list, and
// the lists differ between the steps and between the programs.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/platform.h"

namespace kw {

// From the clock's date text mm-dd-yyyy.
struct DateFields {
  std::string month;  // "01" to "12"
  std::string day;    // "01" to "31"
  std::string year;   // four characters

  static DateFields from_date_text(std::string_view date_text);
  // month-day-year, as the clock takes it.
  std::string date_text(char separator = '-') const;
  bool operator==(const DateFields&) const = default;
};

// From the clock's time text hh:mm:ss.
struct TimeFields {
  std::string hour;
  std::string minute;
  std::string second;

  static TimeFields from_time_text(std::string_view time_text);
  std::string time_text() const;
  bool operator==(const TimeFields&) const = default;
};

// The date as the reports show it, day first: dd-mm-yyyy.
std::string display_date(const DateFields& date);

// A literal list of years in which February has 29 days for one operation.
struct LeapList {
  std::span<const int> years;
  bool contains(std::string_view year) const;
};

extern const LeapList leap_list_day_check;  // tool: the day test of /D and /DD
extern const LeapList leap_list_forward;    // tool: next_day
extern const LeapList leap_list_backward;   // tool: previous_day
extern const LeapList leap_list_guard;      // guard: both steps

// What each program's steps consult.
struct CalendarRules {
  const LeapList& forward;
  const LeapList& backward;
  bool year_limits;  // the tool refuses years 2101 and 1979
};
extern const CalendarRules tool_calendar;
extern const CalendarRules guard_calendar;

// A field's value changed by one: "0" and the digit below 10, otherwise the
// last two characters of its number text.
std::string step_field(std::string_view field, int delta);
// A year changed by one, four characters.
std::string step_year(std::string_view year, int delta);

// The date and time that a step works on.
struct Moment {
  TimeFields time;
  DateFields date;
  bool operator==(const Moment&) const = default;
};

// Each step gives the new fields, or nothing when the calendar refuses it
// (step_refused); the caller prints its program's line.
std::optional<DateFields> next_day(const DateFields& date, const LeapList& leap_list,
                                   bool carry_into_year, const CalendarRules& rules);
std::optional<DateFields> previous_day(const DateFields& date, const LeapList& leap_list,
                                       const CalendarRules& rules);
std::optional<DateFields> next_year(const DateFields& date, const CalendarRules& rules);
std::optional<DateFields> previous_year(const DateFields& date, const CalendarRules& rules);
std::optional<Moment> next_hour(const Moment& moment, bool carry_into_date,
                                const CalendarRules& rules);
std::optional<Moment> previous_hour(const Moment& moment, bool carry_into_date,
                                    const CalendarRules& rules);
std::optional<Moment> next_minute(const Moment& moment, bool carry_into_hour,
                                  const CalendarRules& rules);
std::optional<Moment> previous_minute(const Moment& moment, bool carry_into_hour,
                                      const CalendarRules& rules);

}  // namespace kw
