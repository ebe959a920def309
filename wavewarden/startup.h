// Start-up of the automatic clock guard and the choice of its option.
#pragma once

#include "common/platform.h"

namespace kw::guard {

// Runs one invocation of the guard.
void run_guard(Platform& os);

}  // namespace kw::guard
