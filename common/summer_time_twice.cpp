#include "common/summer_time_twice.h"

#include <string_view>

namespace kw {

namespace {

constexpr std::string_view ZONE_BEFORE_NAME = "The time zone ";
constexpr std::string_view ZONE_AFTER_NAME =
    " keeps summer time itself; run with a fixed zone such as TZ=UTC0";

}  // namespace

std::optional<std::string> summer_time_twice_refusal(Clock& clock) {
  std::string zone = clock.zone_keeping_summer_time();
  if (zone.empty()) return std::nullopt;
  return std::string(ZONE_BEFORE_NAME) + zone + std::string(ZONE_AFTER_NAME);
}

}  // namespace kw
