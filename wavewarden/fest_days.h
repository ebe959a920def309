// The fest-day events of today from the user's fest-day file.
#pragma once

#include <string_view>

#include "wavewarden/guard_state.h"

namespace kw::guard {

// Performs today's events of the file, in the order of the file, and ends
// the run.
[[noreturn]] void show_fest_events(GuardState& state, std::string_view file_name);

// "-FESTDAY": the events of the file named in line 10.
void festday_option(GuardState& state);

}  // namespace kw::guard
