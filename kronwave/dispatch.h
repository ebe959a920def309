// The command words of the tool, tried as prefixes of the command tail.
#pragma once

#include <string_view>
#include <vector>

#include "kronwave/tool_state.h"

namespace kw::tool {

// The command words, in the order they are tried.
std::vector<std::string_view> command_words();

// Picks the one action that the command tail asks for; never returns.
[[noreturn]] void dispatch_command(ToolState& state);

}  // namespace kw::tool
