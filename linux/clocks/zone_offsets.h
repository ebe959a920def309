// The local time zone's two offsets from UTC in a year, as the C library
// reads the zone (TZ as set, else /etc/localtime).
#pragma once

#include "common/platform.h"
#include "linux/clocks/zone_year.h"

namespace kw {

ZoneOffsets zone_offsets_in(int year);

// The offset east of UTC, in seconds, that the fields of a clock of `type`
// carry in `year`.
long zone_offset_of(ClockType type, int year);

}  // namespace kw
