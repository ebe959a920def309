// What the local time zone does in a local year, worked out once per run
// from the zone's own changes (linux/clocks/zone_rules.h): its lower and
// higher offsets, and whether it keeps summer time there.
#pragma once

#include <time.h>

#include <optional>

namespace kw {

struct ZoneOffsets {
  long winter_seconds = 0;  // east of UTC: the zone's lower offset in the year
  long summer_seconds = 0;  // its higher one; winter + 1 h where it keeps no summer time
  bool operator==(const ZoneOffsets&) const = default;
};

struct ZoneYear {
  ZoneOffsets offsets;
  // The offset changes within the year together with the summer-time flag,
  // or changes one way and later the other way.
  bool keeps_summer_time = false;
};

// The local zone's year, from the first use of the year in a run on (a
// change of TZ starts over).
ZoneYear zone_year(int year);

// The local zone's offset east of UTC at `instant`, in seconds; nothing
// for a zone file that counts leap seconds.
std::optional<long> zone_offset_at(time_t instant);

// The local year that `instant` falls in.
int local_year_at(time_t instant);

}  // namespace kw
