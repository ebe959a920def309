#include "linux/clocks/local_zone.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string_view>

namespace kw {

namespace {

constexpr const char* LOCAL_ZONE_FILE = "/etc/localtime";
constexpr std::string_view ZONE_DIRECTORY = "zoneinfo/";
constexpr time_t SECONDS_PER_HOUR = 60 * 60;

// The zone's offset from UTC and its summer-time flag at one instant.
struct ZoneState {
  long offset;
  bool summer_flag;
};

ZoneState state_of(const struct tm& local) {
  return {local.tm_gmtoff, local.tm_isdst > 0};
}

// The first instant of the local year `tm_year` (years since 1900), or -1.
time_t year_start(int tm_year) {
  struct tm first_day {};
  first_day.tm_year = tm_year;
  first_day.tm_mday = 1;
  first_day.tm_isdst = -1;
  return mktime(&first_day);
}

}  // namespace

std::string local_zone_name() {
  if (const char* tz = std::getenv("TZ")) return tz;
  char target[PATH_MAX];
  ssize_t length = ::readlink(LOCAL_ZONE_FILE, target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return LOCAL_ZONE_FILE;
  std::string path(target, static_cast<std::size_t>(length));
  std::size_t zone_at = path.rfind(ZONE_DIRECTORY);
  return zone_at == std::string::npos ? path : path.substr(zone_at + ZONE_DIRECTORY.size());
}

// The zone keeps summer time in the year when its offset from UTC changes
// there together with its summer-time flag, or changes one way and later
// the other way (up and back in the north, down and back in the south and
// where the zone files keep winter time as a negative summer time with the
// flag the other way round). A change of the standard offset alone, one
// way, is none (Moscow in 2014, Pyongyang in 2015). The C library's own
// rules are sampled at every whole hour of the local year, so that a summer
// time of an hour or more is seen, one shorter than a day included: at
// most 8,784 conversions, stopping at the first sign of summer time.
bool keeps_summer_time_in_year_of(time_t instant) {
  struct tm local {};
  if (localtime_r(&instant, &local) == nullptr) return false;
  time_t sample_at = year_start(local.tm_year);
  struct tm sample {};
  if (sample_at == static_cast<time_t>(-1) || localtime_r(&sample_at, &sample) == nullptr) {
    return false;
  }
  ZoneState before = state_of(sample);
  int last_step = 0;  // +1 when the offset last went up, -1 down
  for (sample_at += SECONDS_PER_HOUR;
       localtime_r(&sample_at, &sample) != nullptr && sample.tm_year == local.tm_year;
       sample_at += SECONDS_PER_HOUR) {
    ZoneState now = state_of(sample);
    if (now.offset != before.offset) {
      int step = now.offset > before.offset ? 1 : -1;
      if (now.summer_flag != before.summer_flag || step == -last_step) return true;
      last_step = step;
    }
    before = now;
  }
  return false;
}

std::string zone_keeping_summer_time_at(time_t instant) {
  return keeps_summer_time_in_year_of(instant) ? local_zone_name() : std::string();
}

}  // namespace kw
