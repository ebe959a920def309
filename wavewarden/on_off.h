// The options ON and OFF: the guard's switch in line 2.
#pragma once

#include "wavewarden/guard_state.h"

namespace kw::guard {

void switch_on(GuardState& state);
void switch_off(GuardState& state);

// Line 2 upper-cased ends in "ON" or in "OFF".
bool guard_is_on(const ConfigFile& config);
bool guard_is_off(const ConfigFile& config);

}  // namespace kw::guard
