// The options ON and OFF: the guard's switch in line 2.
#pragma once

#include "wavewarden/guard_state.h"

namespace kw::guard {

void switch_on(GuardState& state);
void switch_off(GuardState& state);

}  // namespace kw::guard
