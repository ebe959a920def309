// Summer time is never applied twice: a clock read in a local time zone that
// keeps summer time itself is switched neither by the tool (-S, -W) nor by
// the guard, which would add the zone's hour once more.
#pragma once

#include <optional>
#include <string>

#include "common/platform.h"

namespace kw {

// The line that refuses the switch, naming the zone; nothing when the clock
// may be switched (a fixed zone, or a stopped clock).
std::optional<std::string> summer_time_twice_refusal(Clock& clock);

}  // namespace kw
