/*
 * Turns the clock's answers about its zone into a refusal or nothing; an empty zone name means no
 * objection. The double-hour check runs first, so its ending wins.
 */
#include "common/summer_time_twice.h"

namespace kw {

std::optional<std::string> summer_time_twice_zone(Clock& clock) {
  std::string zone = clock.zone_keeping_summer_time();
  if (zone.empty()) return std::nullopt;
  return zone;
}

std::optional<SwitchRefusal> switch_refusal(Clock& clock) {
  if (std::optional<std::string> zone = summer_time_twice_zone(clock)) {
    return SwitchRefusal{Ending::summer_time_twice, *zone};
  }
  SystemClockBeside* system_clock = clock.system_clock_beside();
  // Without a system clock beside it, the second check does not apply.
  if (system_clock == nullptr) return std::nullopt;
  std::string zone = system_clock->zone_keeping_no_summer_time();
  if (zone.empty()) return std::nullopt;
  return SwitchRefusal{Ending::zone_keeps_no_summer_time, zone};
}

}  // namespace kw
