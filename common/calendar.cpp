/*
 * Steps dates and times held as text fields, one unit forwards or backwards. A minute step that
 * wraps hands the moment to the hour step, which hands the date to the day step, which hands it to
 * the year step; a caller can stop the carry at each level going forwards, and at minute and hour
 * going back. The CalendarRules passed along choose the leap lists and whether the year limits
 * apply. A refusal deeper down comes back as an empty optional and discards the whole step, so no
 * half-carried moment is returned.
 */
#include "common/calendar.h"

#include <algorithm>
#include <array>

#include "common/text.h"

namespace kw {

namespace {

// The last entry is FIRST + 4 * (COUNT - 1), so 1996 with 27 entries ends at 1996 + 104 = 2100.
// Changing a first year means working out the count again.
template <int FIRST, int COUNT>
constexpr std::array<int, COUNT> every_fourth_year() {
  std::array<int, COUNT> years{};
  for (int i = 0; i < COUNT; ++i) years[i] = FIRST + 4 * i;
  return years;
}

constexpr auto DAY_CHECK_YEARS = every_fourth_year<1996, 27>();  // 1996 to 2100
constexpr auto FORWARD_YEARS = every_fourth_year<1996, 25>();    // 1996 to 2092
constexpr auto BACKWARD_YEARS = every_fourth_year<1984, 28>();   // 1984 to 2092
constexpr std::array<int, 2> GUARD_YEARS = {1996, 2000};

// The limits are compared as text with the year after the step, so the tool is stopped on leaving
// 2100 upwards or 1980 downwards.
constexpr std::string_view TOOL_YEAR_ABOVE_LIMIT = "2101";
constexpr std::string_view TOOL_YEAR_BELOW_LIMIT = "1979";

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> choices) {
  return std::find(choices.begin(), choices.end(), text) != choices.end();
}

}  // namespace

// Each LeapList only views its array through a span, so the arrays must have static storage.
const LeapList leap_list_day_check{DAY_CHECK_YEARS};
const LeapList leap_list_forward{FORWARD_YEARS};
const LeapList leap_list_backward{BACKWARD_YEARS};
const LeapList leap_list_guard{GUARD_YEARS};

const CalendarRules tool_calendar{leap_list_forward, leap_list_backward, true};
const CalendarRules guard_calendar{leap_list_guard, leap_list_guard, false};

// Positions count from 1 and the separators at 3 and 6 are skipped without being checked:
// "01-31-2024" gives "01", "31" and "2024".
DateFields DateFields::from_date_text(std::string_view date_text) {
  return {std::string(chars_at(date_text, 1, 2)), std::string(chars_at(date_text, 4, 2)),
          std::string(chars_at(date_text, 7, 4))};
}

std::string DateFields::date_text(char separator) const {
  return month + separator + day + separator + year;
}

TimeFields TimeFields::from_time_text(std::string_view time_text) {
  return {std::string(chars_at(time_text, 1, 2)), std::string(chars_at(time_text, 4, 2)),
          std::string(chars_at(time_text, 7, 2))};
}

std::string TimeFields::time_text() const {
  return hour + ":" + minute + ":" + second;
}

std::string display_date(const DateFields& date) {
  return date.day + "-" + date.month + "-" + date.year;
}

// Anything but four digits is in no list, and a year that is not listed counts as having a 28-day
// February: leap_list_guard answers false for "2004".
bool LeapList::contains(std::string_view year) const {
  if (year.size() != 4 || year.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  int value = static_cast<int>(text_value(year));
  return std::find(years.begin(), years.end(), value) != years.end();
}

// Nothing wraps here; callers deal with the ends of a range first. "08" plus 1 gives 9 and so
// "09", "10" minus 1 also gives "09", and "09" plus 1 takes the two-character path to "10". The
// zero matters because the steps compare fields as two-character texts.
std::string step_field(std::string_view field, int delta) {
  double value = text_value(field) + delta;
  if (value >= 0 && value < 10) {
    std::string two_digits(1, '0');
    two_digits += last_chars(number_text(value), 1);
    return two_digits;
  }
  return std::string(last_chars(number_text(value), 2));
}

std::string step_year(std::string_view year, int delta) {
  return std::string(last_chars(number_text(text_value(year) + delta), 4));
}

std::optional<DateFields> next_year(const DateFields& date, const CalendarRules& rules) {
  DateFields next = date;
  next.year = step_year(date.year, +1);
  if (rules.year_limits && next.year == TOOL_YEAR_ABOVE_LIMIT) return std::nullopt;
  return next;
}

std::optional<DateFields> previous_year(const DateFields& date, const CalendarRules& rules) {
  DateFields previous = date;
  previous.year = step_year(date.year, -1);
  if (rules.year_limits && previous.year == TOOL_YEAR_BELOW_LIMIT) return std::nullopt;
  return previous;
}

// The month ends are tested first, and a day that matches none of them is simply raised by one.
// The list is a parameter of its own, apart from the one in `rules`, which is used here for the
// year limits alone.
std::optional<DateFields> next_day(const DateFields& date, const LeapList& leap_list,
                                   bool carry_into_year, const CalendarRules& rules) {
  DateFields next = date;
  auto first_of_next_month = [&] {
    next.day = "01";
    next.month = step_field(date.month, +1);
    return next;
  };
  if (date.day == "28" && date.month == "02") {
    if (leap_list.contains(date.year)) {
      next.day = "29";
      return next;
    }
    return first_of_next_month();
  }
  // No list is consulted for the 29th: a date already standing there moves to 03-01 in whatever
  // year.
  if (date.day == "29" && date.month == "02") return first_of_next_month();
  if (date.day == "30" && is_one_of(date.month, {"04", "06", "09", "11"})) {
    return first_of_next_month();
  }
  if (date.day == "31") {
    // Without the carry, 12-31-2024 becomes 01-01-2024. With it, the tool's rules refuse to leave
    // 12-31-2100.
    if (date.month == "12") {
      next.day = "01";
      next.month = "01";
      if (!carry_into_year) return next;
      return next_year(next, rules);
    }
    if (is_one_of(date.month, {"01", "03", "05", "07", "08", "10"})) return first_of_next_month();
    // A 31st in a month without one, such as 04-31, has no next day.
    return std::nullopt;
  }
  next.day = step_field(date.day, +1);
  return next;
}

std::optional<DateFields> previous_day(const DateFields& date, const LeapList& leap_list,
                                       const CalendarRules& rules) {
  DateFields previous = date;
  if (date.day != "01") {
    previous.day = step_field(date.day, -1);
    return previous;
  }
  if (date.month == "01") {
    previous.day = "31";
    previous.month = "12";
    return previous_year(previous, rules);
  }
  // March is the one month whose predecessor varies in length, so it is settled by the list before
  // the fixed lengths below.
  if (date.month == "03") {
    previous.month = "02";
    previous.day = leap_list.contains(date.year) ? "29" : "28";
    return previous;
  }
  // These are the months that follow one of 31 days; the next group follows one of 30. A text that
  // is no month falls through to the refusal.
  if (is_one_of(date.month, {"02", "04", "06", "08", "09", "11"})) {
    previous.day = "31";
  } else if (is_one_of(date.month, {"05", "07", "10", "12"})) {
    previous.day = "30";
  } else {
    return std::nullopt;
  }
  previous.month = step_field(date.month, -1);
  return previous;
}

std::optional<Moment> next_hour(const Moment& moment, bool carry_into_date,
                                const CalendarRules& rules) {
  Moment next = moment;
  if (moment.time.hour != "23") {
    next.time.hour = step_field(moment.time.hour, +1);
    return next;
  }
  next.time.hour = "00";
  if (!carry_into_date) return next;
  // Once the hour carries into the date, the year carry is always on, so 23 hours on 12-31 moves
  // into the next year.
  std::optional<DateFields> date = next_day(moment.date, rules.forward, true, rules);
  if (!date) return std::nullopt;
  next.date = *date;
  return next;
}

std::optional<Moment> previous_hour(const Moment& moment, bool carry_into_date,
                                    const CalendarRules& rules) {
  Moment previous = moment;
  if (moment.time.hour != "00") {
    previous.time.hour = step_field(moment.time.hour, -1);
    return previous;
  }
  previous.time.hour = "23";
  if (!carry_into_date) return previous;
  std::optional<DateFields> date = previous_day(moment.date, rules.backward, rules);
  if (!date) return std::nullopt;
  previous.date = *date;
  return previous;
}

std::optional<Moment> next_minute(const Moment& moment, bool carry_into_hour,
                                  const CalendarRules& rules) {
  Moment next = moment;
  if (moment.time.minute != "59") {
    next.time.minute = step_field(moment.time.minute, +1);
    return next;
  }
  // The minute is reset before the hour step takes over, so its result holds both changes: 23:59
  // on 12-31-2024 ends as 00:00 on 01-01-2025. The seconds stay as they were.
  next.time.minute = "00";
  if (!carry_into_hour) return next;
  return next_hour(next, true, rules);
}

std::optional<Moment> previous_minute(const Moment& moment, bool carry_into_hour,
                                      const CalendarRules& rules) {
  Moment previous = moment;
  if (moment.time.minute != "00") {
    previous.time.minute = step_field(moment.time.minute, -1);
    return previous;
  }
  previous.time.minute = "59";
  if (!carry_into_hour) return previous;
  // With the tool's rules, 00:00 on 03-01-2024 goes back to 23:59 on 02-29-2024.
  return previous_hour(previous, true, rules);
}

}  // namespace kw
