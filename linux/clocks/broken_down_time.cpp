/*
 * Converts by field arithmetic alone, without zone rules or range checks.
 */
#include "linux/clocks/broken_down_time.h"

namespace kw {

namespace {

constexpr int TM_BASE_YEAR = 1900;

}  // namespace

struct tm broken_down_of(const ClockInstant& instant) {
  struct tm fields {};
  fields.tm_year = instant.date.year - TM_BASE_YEAR;
  fields.tm_mon = instant.date.month - 1;
  fields.tm_mday = instant.date.day;
  fields.tm_hour = instant.time.hour;
  fields.tm_min = instant.time.minute;
  fields.tm_sec = instant.time.second;
  // Lets mktime decide whether summer time applies; 0 would claim standard time and move summer
  // instants by the summer-time shift.
  fields.tm_isdst = -1;
  return fields;
}

ClockInstant instant_of(const struct tm& fields, int hundredths) {
  ClockInstant instant;
  // Undoes the offsets above: year 124, month 0 becomes January 2024.
  instant.date = {fields.tm_year + TM_BASE_YEAR, fields.tm_mon + 1, fields.tm_mday};
  instant.time = {fields.tm_hour, fields.tm_min, fields.tm_sec};
  instant.hundredths = hundredths;
  return instant;
}

}  // namespace kw
