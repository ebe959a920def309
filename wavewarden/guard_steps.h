// Steps that most options of the guard share: reading the configuration
// again, its version and log switch, and logging.
#pragma once

#include <functional>
#include <string_view>

#include "common/endings.h"
#include "wavewarden/guard_state.h"

namespace kw::guard {

// Handler: the configuration cannot be opened, read or written.
[[noreturn]] void on_config_missing(GuardState& state);

// Installs on_config_missing and reads the configuration again, without the
// column test.
void reload_config(GuardState& state);

// Runs `wait` (a key poll, a command) with the run lock released, then takes
// the lock again. A configuration that another run changed meanwhile is read
// again (a failure there is on_config_missing); true when it was.
bool unlocked_wait(GuardState& state, const std::function<void()>& wait);

// Runs a command line through the interpreter with the run lock released.
bool run_unlocked(GuardState& state, std::string_view line);

// Line 3 must be the configuration version; otherwise the run ends.
void require_version(GuardState& state);

// Line 17: "Y" enables the log, "N" leaves it as it is, anything else ends.
void take_log_switch(GuardState& state);

// Appends an entry when this run writes the log; false when the entry could
// not be written.
[[nodiscard]] bool try_log(GuardState& state, std::string_view message);

// Appends an entry when this run writes the log; a log that cannot be
// written ends the run.
void log_event(GuardState& state, std::string_view message);

// Handler: the log cannot be written.
[[noreturn]] void on_log_not_written(GuardState& state);

// Logs the message, then prints it unless quiet_mode is set.
void report(GuardState& state, std::string_view message);
void report(GuardState& state, std::string_view log_text, std::string_view console_text);

// Prints the ending's message (with `name` in place of its name word) and
// ends the run with the ending's exit status.
[[noreturn]] void end_with(GuardState& state, Ending ending, std::string_view name = {});

}  // namespace kw::guard
