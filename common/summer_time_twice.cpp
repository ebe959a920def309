#include "common/summer_time_twice.h"

namespace kw {

std::optional<std::string> summer_time_twice_zone(Clock& clock) {
  std::string zone = clock.zone_keeping_summer_time();
  if (zone.empty()) return std::nullopt;
  return zone;
}

}  // namespace kw
