// The local time zone that the system clock and a running clock file are
// read in: its name, and whether it keeps summer time itself.
#pragma once

#include <time.h>

#include <string>

namespace kw {

// TZ as set, or else the zone that /etc/localtime links to (the file's own
// name when it is no link into a zone directory).
std::string local_zone_name();

// Whether the local time zone keeps summer time in the local year of
// `instant`, so that a switch of the clock would add the hour a second time.
bool keeps_summer_time_in_year_of(time_t instant);

// The local zone's name when it keeps summer time in the local year of
// `instant`, else empty.
std::string zone_keeping_summer_time_at(time_t instant);

}  // namespace kw
