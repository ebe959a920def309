#include "linux/clocks/zone_offsets.h"

#include <time.h>

#include <algorithm>

#include "linux/clocks/broken_down_time.h"

namespace kw {

namespace {

constexpr time_t SECONDS_PER_DAY = 24 * 60 * 60;
constexpr int NOON = 12;
constexpr long SUMMER_TIME_SECONDS = 60 * 60;

// UTC noon of 1 January of `year`.
time_t first_noon_of(int year) {
  struct tm first_noon = broken_down_of({{year, 1, 1}, {NOON, 0, 0}, 0});
  return timegm(&first_noon);
}

}  // namespace

// Every day of the year is sampled at noon UTC: a zone keeps an offset for
// longer than a day.
ZoneOffsets zone_offsets_in(int year) {
  time_t first_noon = first_noon_of(year);
  time_t next_year_noon = first_noon_of(year + 1);
  long lowest = 0;
  long highest = 0;
  bool sampled = false;
  for (time_t sample_at = first_noon; sample_at < next_year_noon; sample_at += SECONDS_PER_DAY) {
    struct tm local {};
    if (localtime_r(&sample_at, &local) == nullptr) continue;
    long offset = local.tm_gmtoff;
    lowest = sampled ? std::min(lowest, offset) : offset;
    highest = sampled ? std::max(highest, offset) : offset;
    sampled = true;
  }
  if (highest == lowest) highest = lowest + SUMMER_TIME_SECONDS;
  return {lowest, highest};
}

long zone_offset_of(ClockType type, int year) {
  ZoneOffsets offsets = zone_offsets_in(year);
  return type == ClockType::summer ? offsets.summer_seconds : offsets.winter_seconds;
}

}  // namespace kw
