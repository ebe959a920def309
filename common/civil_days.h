// Days of the proleptic Gregorian calendar counted from 1 January 1970, and
// back: the arithmetic behind UTC instants and the zone's yearly rules,
// without the C library's zone.
#pragma once

#include "common/clock_instant.h"

namespace kw {

inline constexpr long long SECONDS_PER_CIVIL_DAY = 24 * 60 * 60;

// Days from 1970-01-01 to the date; month 1 to 12.
long long days_from_civil(long long year, int month, int day);

// The date of a day counted from 1970-01-01 (years from 1 to 9999 fit `int`).
CalendarDate civil_from_days(long long days);

// The weekday of a day counted from 1970-01-01, 0 = Sunday.
int weekday_of_days(long long days);

// The day from 0 of `date` within its year.
int day_of_year(const CalendarDate& date);

bool is_leap_year(long long year);

}  // namespace kw
