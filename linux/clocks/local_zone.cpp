/*
 * Names the local zone from TZ or the symlink's target, and pairs that name with whether the zone
 * keeps summer time in the local year of an instant.
 */
#include "linux/clocks/local_zone.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string_view>

#include "linux/clocks/zone_rules.h"
#include "linux/clocks/zone_year.h"

namespace kw {

namespace {

constexpr std::string_view ZONE_DIRECTORY = "zoneinfo/";

}  // namespace

std::string local_zone_name() {
  if (const char* tz = std::getenv("TZ")) return tz;
  char target[PATH_MAX];
  ssize_t length = ::readlink(LOCAL_ZONE_FILE, target, sizeof target);
  // readlink cuts a long target without an error, so a full buffer counts as a failure too.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return LOCAL_ZONE_FILE;
  std::string path(target, static_cast<std::size_t>(length));
  // /usr/share/zoneinfo/Europe/Berlin gives Europe/Berlin.
  std::size_t zone_at = path.rfind(ZONE_DIRECTORY);
  return zone_at == std::string::npos ? path : path.substr(zone_at + ZONE_DIRECTORY.size());
}

bool keeps_summer_time_in_year_of(time_t instant) {
  return zone_year(local_year_at(instant)).keeps_summer_time;
}

std::string zone_keeping_summer_time_at(time_t instant) {
  return keeps_summer_time_in_year_of(instant) ? local_zone_name() : std::string();
}

}  // namespace kw
