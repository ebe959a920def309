/*
 * Picks the winter or summer offset out of a year's zone_year result, by clock type.
 */
#include "linux/clocks/zone_offsets.h"

namespace kw {

ZoneOffsets zone_offsets_in(int year) {
  return zone_year(year).offsets;
}

long zone_offset_of(ClockType type, int year) {
  ZoneOffsets offsets = zone_offsets_in(year);
  return type == ClockType::summer ? offsets.summer_seconds : offsets.winter_seconds;
}

}  // namespace kw
