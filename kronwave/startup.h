// Start-up of the clock command tool and its ends.
#pragma once

#include <functional>
#include <string_view>

#include "common/endings.h"
#include "kronwave/tool_state.h"

namespace kw::tool {

// Runs one invocation of the tool.
void run_tool(Platform& os);

// The common end of a command that completed: the program ends as done.
[[noreturn]] void finish(ToolState& state);

// The common end on an ending's message (with `name` in place of its name
// word): prints it, then finishes with the ending's exit status.
[[noreturn]] void finish(ToolState& state, Ending ending, std::string_view name = {});

// Handlers of the error path.
[[noreturn]] void on_config_missing(ToolState& state);
[[noreturn]] void on_config_damaged(ToolState& state);

// Runs `wait` (a key wait, a command) with the run lock released, then takes
// the lock again; true when another run changed the configuration meanwhile.
bool unlocked_wait(ToolState& state, const std::function<void()>& wait);

// The next key of a key wait. At the end of input no key can come any more,
// and the run ends through finish with `status_at_input_end`.
Key wait_for_key(ToolState& state, ExitStatus status_at_input_end);

// A key that is the letter `upper_letter` in either case.
bool is_letter_key(const Key& key, char upper_letter);

// Writes a log entry when this run writes the log; a log that cannot be
// written loses the entry.
void log_event(ToolState& state, std::string_view message);

}  // namespace kw::tool
