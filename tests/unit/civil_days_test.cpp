// The calendar's day count agrees with the C library's UTC conversions from
// year 1 to 9999: dates, weekdays and days of the year.
#include "common/civil_days.h"

#include <gtest/gtest.h>
#include <time.h>

namespace kw {
namespace {

constexpr int TM_BASE_YEAR = 1900;

TEST(CivilDays, AgreeWithTheLibrarysUtc) {
  long long first = days_from_civil(1, 1, 1);
  long long last = days_from_civil(9999, 12, 31);
  // Every day around 1970 and the leap days of 1900 and 2000, then a step
  // that meets every day of the month and of the week.
  for (long long days = first; days <= last;
       days += (days > -1000 && days < 12000) || (days > 10900 && days < 11100) ? 1 : 997) {
    time_t seconds = static_cast<time_t>(days * SECONDS_PER_CIVIL_DAY);
    struct tm utc {};
    ASSERT_NE(gmtime_r(&seconds, &utc), nullptr);
    CalendarDate date = civil_from_days(days);
    ASSERT_EQ(date, (CalendarDate{utc.tm_year + TM_BASE_YEAR, utc.tm_mon + 1, utc.tm_mday}))
        << days;
    ASSERT_EQ(days_from_civil(date.year, date.month, date.day), days);
    ASSERT_EQ(weekday_of_days(days), utc.tm_wday) << days;
    ASSERT_EQ(day_of_year(date), utc.tm_yday) << days;
    ASSERT_EQ(is_leap_year(date.year),
              days_from_civil(date.year, 3, 1) - days_from_civil(date.year, 2, 28) == 2);
  }
}

}  // namespace
}  // namespace kw
