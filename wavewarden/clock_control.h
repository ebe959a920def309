// The start of every guard pass and the clock control: today's date must lie
// within a window around the date of the guard's last recorded run.
#pragma once

#include <string_view>

#include "wavewarden/guard_state.h"

namespace kw::guard {

// Reloads the configuration, tests it, and controls the clock; returns when
// the pass goes on with the switching step, ends the run otherwise.
void start_pass(GuardState& state);

// Half the control days, rounded to the nearest whole number, a half going to
// the even neighbour.
int half_days(double control_days);

// Whether today's date text lies within the window of `half` days around
// the latest date text (both month first); February has 29 days only when
// today's year is 1996.
bool within_control_window(std::string_view latest_date, std::string_view today, int half);

}  // namespace kw::guard
