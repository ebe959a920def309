// What the summer and winter switch shares with the zone commands.
#pragma once

#include "kronwave/tool_state.h"

namespace kw::tool {

// The last character of line 1: the clock shows summer time or winter time.

// The clock type of line 1 is neither S nor W: the two-line message, then
// finish.
[[noreturn]] void clock_type_bad(ToolState& state);

}  // namespace kw::tool
