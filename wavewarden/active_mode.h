// The automatic path of "-A", "-GA" and "-AC": guard passes of clock control,
// switching and virus step, and in active mode the key poll between them.
#pragma once

#include "wavewarden/guard_state.h"

namespace kw::guard {

// Runs the automatic path to its end.
void run_automatic_path(GuardState& state);

// "--switch", for a machine that stays on or resumes from sleep: the
// switching step alone, without the clock control, the virus step, the
// fest-day events or a wait for a key (the boot program runs around a
// change as in every automatic run, bounded in time); lines 6 and 7 stay,
// so the virus step's once a day still counts from the last boot run.
void run_switching_only(GuardState& state);

// The start of active mode, announced at the first pass start.
void begin_active_mode(GuardState& state);

}  // namespace kw::guard
