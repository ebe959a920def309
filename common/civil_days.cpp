/*
 * Converts between dates and day counts with integer arithmetic alone, on years that start in
 * March and 400-year eras. Weekday and day of the year are derived from those counts.
 */
#include "common/civil_days.h"

namespace kw {

namespace {

// The calendar repeats every 400 years; a year counted from March holds
// February's day last.
constexpr long long DAYS_PER_ERA = 146097;
constexpr long long YEARS_PER_ERA = 400;
constexpr long long DAYS_FROM_ERA_START_TO_1970 = 719468;
constexpr int DAYS_PER_WEEK = 7;
constexpr int THURSDAY = 4;  // 1970-01-01

}  // namespace

bool is_leap_year(long long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

long long days_from_civil(long long year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  // Division truncates towards zero, so negative years are shifted first to round down: year -1
  // falls in era -1 as year 399.
  long long era = (year >= 0 ? year : year - (YEARS_PER_ERA - 1)) / YEARS_PER_ERA;
  long long year_of_era = year - era * YEARS_PER_ERA;
  // Months count from March as 0. For 1970-01-01 the year is 1969 and the month 10, giving day
  // 306, and the sum comes to 0.
  long long day_of_march_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_march_year;
  return era * DAYS_PER_ERA + day_of_era - DAYS_FROM_ERA_START_TO_1970;
}

CalendarDate civil_from_days(long long days) {
  days += DAYS_FROM_ERA_START_TO_1970;
  long long era = (days >= 0 ? days : days - (DAYS_PER_ERA - 1)) / DAYS_PER_ERA;
  long long day_of_era = days - era * DAYS_PER_ERA;
  // Takes the leap days out before dividing by 365; the last term keeps day 146096 in year 399.
  long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  long long day_of_march_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  long long march_month = (5 * day_of_march_year + 2) / 153;
  int day = static_cast<int>(day_of_march_year - (153 * march_month + 2) / 5 + 1);
  int month = static_cast<int>(march_month < 10 ? march_month + 3 : march_month - 9);
  long long year = year_of_era + era * YEARS_PER_ERA + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

int weekday_of_days(long long days) {
  // The remainder can be negative before 1970: day -5 gives -1, which becomes 6, a Saturday.
  long long weekday = (days + THURSDAY) % DAYS_PER_WEEK;
  return static_cast<int>(weekday < 0 ? weekday + DAYS_PER_WEEK : weekday);
}

int day_of_year(const CalendarDate& date) {
  return static_cast<int>(days_from_civil(date.year, date.month, date.day) -
                          days_from_civil(date.year, 1, 1));
}

}  // namespace kw
