/*
 * Converts zone texts to offsets and seconds back to zone texts. recorded_zone strips the
 * half-hour mark and leaves sign and digits to signed_hours; zone_text_of goes the other way.
 */
#include "common/zone_text.h"

#include <cstdlib>

#include "common/text.h"

namespace kw {

namespace {

constexpr long SECONDS_PER_HOUR = 3600;
constexpr long SECONDS_OF_HALF_HOUR = SECONDS_PER_HOUR / 2;
constexpr std::string_view ZERO_ZONE = "0";

bool is_sign(char c) {
  return c == '+' || c == '-';
}

}  // namespace

long ZoneOffset::seconds_east() const {
  // The sign covers the half hour too: "H-5" gives -(18000 + 1800) = -19800.
  return sign * (hours * SECONDS_PER_HOUR + (half_hour ? SECONDS_OF_HALF_HOUR : 0));
}

std::optional<ZoneOffset> signed_hours(std::string_view text) {
  if (text.size() < 2 || !is_sign(text[0])) return std::nullopt;
  std::string_view digits = text.substr(1);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  double hours = text_value(digits);
  // Tested as a double, before the cast, since a long run of digits may not fit an int.
  if (hours > MAX_ZONE_HOURS) return std::nullopt;
  return ZoneOffset{text[0] == '+' ? +1 : -1, static_cast<int>(hours), false};
}

std::optional<ZoneOffset> recorded_zone(std::string_view zone) {
  if (zone.size() > 1 && zone[0] == HALF_HOUR_MARK && is_sign(zone[1])) {
    std::optional<ZoneOffset> offset = signed_hours(zone.substr(1));
    if (offset) offset->half_hour = true;
    return offset;
  }
  // Text without a leading number also counts as 0 here.
  if (text_value(zone) == 0) return ZoneOffset{};
  return signed_hours(zone);
}

std::optional<std::string> zone_text_of(long seconds_east) {
  if (seconds_east == 0) return std::string(ZERO_ZONE);
  long size = std::labs(seconds_east);
  long hours = size / SECONDS_PER_HOUR;
  long rest = size % SECONDS_PER_HOUR;
  // 20700 seconds leaves a rest of 2700 and gives nothing; -1800 passes and becomes "H-0".
  if ((rest != 0 && rest != SECONDS_OF_HALF_HOUR) || hours > MAX_ZONE_HOURS) return std::nullopt;
  std::string text = (seconds_east > 0 ? "+" : "-") + std::to_string(hours);
  return rest == 0 ? text : HALF_HOUR_MARK + text;
}

}  // namespace kw
