// The zone text of configuration line 12: the zone the clock shows, as an
// offset from universal time in whole hours ("0", "+1", "-5") or in hours and
// a half ("H+5" is five and a half hours ahead).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kw {

inline constexpr char HALF_HOUR_MARK = 'H';
inline constexpr int MAX_ZONE_HOURS = 13;

// A zone as an offset from universal time.
struct ZoneOffset {
  int sign = 0;  // +1 ahead, -1 behind, 0 universal time
  int hours = 0;
  bool half_hour = false;

  long seconds_east() const;
};

// "+" or "-" followed by digits whose number is at most 13.
std::optional<ZoneOffset> signed_hours(std::string_view text);

// The zone text of line 12: "H" and signed hours, any text whose number is 0
// ("H0" included), or signed hours from 1 to 13.
std::optional<ZoneOffset> recorded_zone(std::string_view zone);

// The zone text of an offset east of UTC, in the forms that /Z and /ZH
// record; nothing for an offset that none of them holds (+05:45, +14:00).
std::optional<std::string> zone_text_of(long seconds_east);

}  // namespace kw
