// The automatic path of "-A", "-GA" and "-AC": guard passes of clock control,
// switching and virus step, and in active mode the key poll between them.
#pragma once

#include "wavewarden/guard_state.h"

namespace kw::guard {

// Runs the automatic path to its end.
void run_automatic_path(GuardState& state);

// The start of active mode, announced at the first pass start.
void begin_active_mode(GuardState& state);

}  // namespace kw::guard
