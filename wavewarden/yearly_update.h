// The option -KRW: records the name of a new year's event file in line 14.
#pragma once

#include <string>
#include <string_view>

#include "wavewarden/guard_state.h"

namespace kw::guard {

void yearly_update(GuardState& state);

// The name given after "-KRW ", with ".krw" added when none of its last four
// characters is a dot.
std::string event_name(std::string_view tail);

}  // namespace kw::guard
