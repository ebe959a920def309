// Start-up of the clock command tool and its ends.
#pragma once

#include <string_view>

#include "kronwave/tool_state.h"

namespace kw::tool {

// Runs one invocation of the tool.
void run_tool(Platform& os);

// The common end: deletes the scratch file "test" and ends the program.
[[noreturn]] void finish(ToolState& state);

// Handlers of the error path.
[[noreturn]] void on_config_missing(ToolState& state);
[[noreturn]] void on_config_damaged(ToolState& state);

// Writes a log entry when this run writes the log; a log that cannot be
// written loses the entry.
void log_event(ToolState& state, std::string_view message);

}  // namespace kw::tool
