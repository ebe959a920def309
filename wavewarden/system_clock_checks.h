// The checks of a clock that keeps the system clock beside it (the RTC),
// made with every switching step: before the decision, a clock that someone
// else moved to the other type gets that type recorded; after it, a system
// clock that read the clock with the other type's offset at start is
// stepped. Other clocks have nothing to check.
#pragma once

#include "wavewarden/guard_state.h"

namespace kw::guard {

// Judges the clock by the synchronised system clock: records the type of a
// clock that someone else moved, without moving any clock; sets a clock that
// stands one hour from civil time at neither type's offset (a change made
// twice) to civil time. In a zone that keeps no summer time it ends the run
// with the refusal of the change, before any check moves a clock. True
// where the RTC holds the kernel's own write of UTC in summer: its fields
// are not the time of day, and no change is decided on them.
bool take_type_moved_elsewhere(GuardState& state);

// Steps a system clock that stands one hour off the clock's UTC.
void step_stale_system_clock(GuardState& state);

}  // namespace kw::guard
