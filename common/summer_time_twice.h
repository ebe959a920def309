// Summer time is never applied twice: a clock read in a local time zone that
// keeps summer time itself is switched neither by the tool (-S, -W) nor by
// the guard, which would add the zone's hour once more.
#pragma once

#include <optional>
#include <string>

#include "common/endings.h"
#include "common/platform.h"

namespace kw {

// The zone that refuses the switch (it ends the run with the ending
// summer_time_twice, which names it); nothing when the clock may be switched
// (a fixed zone, or a stopped clock).
std::optional<std::string> summer_time_twice_zone(Clock& clock);

// Why the clock may not be switched (-S, -W, the guard's change): the ending
// and the zone it names. A clock read in a zone that keeps summer time
// itself would get the hour twice; a clock beside the system clock (the RTC)
// in a zone that keeps none would be taken off the zone's time.
struct SwitchRefusal {
  Ending ending;
  std::string zone;
};
std::optional<SwitchRefusal> switch_refusal(Clock& clock);

}  // namespace kw
