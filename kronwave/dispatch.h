// The command words of the tool, tried as prefixes of the command tail.
#pragma once

#include "kronwave/tool_state.h"

namespace kw::tool {

// Picks the one action that the command tail asks for; never returns.
[[noreturn]] void dispatch_command(ToolState& state);

}  // namespace kw::tool
