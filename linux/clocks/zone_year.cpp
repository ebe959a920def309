#include "linux/clocks/zone_year.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linux/clocks/zone_rules.h"

namespace kw {

namespace {

constexpr long SUMMER_TIME_SECONDS = 60 * 60;
// The zone's rules and the years worked out, for one value of TZ.
struct ZoneCache {
  bool filled = false;
  std::optional<std::string> key;
  ZoneRules rules;
  std::vector<std::pair<int, ZoneYear>> years;
};

bool holds_zone(const ZoneCache& cache, const char* tz) {
  if (!cache.filled || cache.key.has_value() != (tz != nullptr)) return false;
  return tz == nullptr || *cache.key == tz;
}

ZoneCache& zone_cache() {
  static ZoneCache cache;
  const char* tz = std::getenv("TZ");
  if (!holds_zone(cache, tz)) {
    cache.rules = ZoneRules::of_local_zone();
    cache.key = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
    cache.years.clear();
    cache.filled = true;
  }
  return cache;
}

// The first instant of the local year `year`.
time_t local_year_start(const ZoneRules& rules, int year) {
  time_t midnight = utc_year_start(year);
  return midnight - rules.state_at(midnight).offset_seconds;
}

// A change of the standard offset alone, one way, is no summer time
// (Moscow in 2014, Pyongyang in 2015); up and back is (in the north, and in
// the south and where the zone files keep winter time as a negative summer
// time with the flag the other way round), and so is a change of the
// offset with the flag.
ZoneYear year_of(const std::vector<ZoneState>& states) {
  ZoneYear year;
  long lowest = states.front().offset_seconds;
  long highest = lowest;
  int last_step = 0;  // +1 when the offset last went up, -1 down
  for (std::size_t i = 1; i < states.size(); ++i) {
    const ZoneState& before = states[i - 1];
    const ZoneState& now = states[i];
    lowest = std::min(lowest, now.offset_seconds);
    highest = std::max(highest, now.offset_seconds);
    if (now.offset_seconds == before.offset_seconds) continue;
    int step = now.offset_seconds > before.offset_seconds ? 1 : -1;
    if (now.summer_flag != before.summer_flag || step == -last_step) year.keeps_summer_time = true;
    last_step = step;
  }
  if (highest == lowest) highest = lowest + SUMMER_TIME_SECONDS;
  year.offsets = {lowest, highest};
  return year;
}

}  // namespace

ZoneYear zone_year(int year) {
  ZoneCache& cache = zone_cache();
  for (const auto& [known, zone_year] : cache.years) {
    if (known == year) return zone_year;
  }
  std::vector<ZoneState> states = cache.rules.states_between(
      local_year_start(cache.rules, year), local_year_start(cache.rules, year + 1));
  return cache.years.emplace_back(year, year_of(states)).second;
}

std::optional<long> zone_offset_at(time_t instant) {
  ZoneCache& cache = zone_cache();
  if (cache.rules.counts_leap_seconds()) return std::nullopt;
  return cache.rules.state_at(instant).offset_seconds;
}

int local_year_at(time_t instant) {
  ZoneCache& cache = zone_cache();
  return static_cast<int>(utc_year_of(instant + cache.rules.state_at(instant).offset_seconds));
}

}  // namespace kw
