// The local time zone's two offsets from UTC in a year, as the C library
// reads the zone (TZ as set, else /etc/localtime).
#pragma once

#include "common/platform.h"

namespace kw {

struct ZoneOffsets {
  long winter_seconds = 0;  // east of UTC: the zone's lower offset in the year
  long summer_seconds = 0;  // its higher one; winter + 1 h where it keeps no summer time
  bool operator==(const ZoneOffsets&) const = default;
};

ZoneOffsets zone_offsets_in(int year);

// The offset east of UTC, in seconds, that the fields of a clock of `type`
// carry in `year`.
long zone_offset_of(ClockType type, int year);

}  // namespace kw
