// The automatic switch between winter time and summer time, once per pass.
#pragma once

#include "wavewarden/guard_state.h"

namespace kw::guard {

enum class SwitchOutcome {
  no_change,               // the clock type is right
  guard_off,               // line 2 is OFF, not in active mode
  changed,                 // moved the clock, not in active mode
  changed_in_active_mode,  // moved the clock; a new pass starts with skip_control_once
};

SwitchOutcome automatic_switch(GuardState& state);

}  // namespace kw::guard
