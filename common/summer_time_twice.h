// Summer time is never applied twice: a clock read in a local time zone that
// keeps summer time itself is switched neither by the tool (-S, -W) nor by
// the guard, which would add the zone's hour once more.
#pragma once

#include <optional>
#include <string>

#include "common/platform.h"

namespace kw {

// The zone that refuses the switch (it ends the run with the ending
// summer_time_twice, which names it); nothing when the clock may be switched
// (a fixed zone, or a stopped clock).
std::optional<std::string> summer_time_twice_zone(Clock& clock);

}  // namespace kw
