// A clock step that a program has set (an hour shift, a zone change) and how
// it is taken back when the rewrite that records it fails: a clock step and
// its record stand or fall together.
#pragma once

#include <chrono>
#include <functional>

#include "common/calendar.h"
#include "common/error_path.h"
#include "common/platform.h"

namespace kw {

// The moment the clock showed when the step began and the moment it was set
// to; what the step changed, and the clock type recorded before it.
struct ClockStep {
  Moment from;
  Moment to;
  ClockSetting what = ClockSetting::new_time;
  ClockType type_before = ClockType::winter;
};

// The moment's fields as seconds (read as UTC), and back.
std::chrono::sys_seconds seconds_of(const Moment& moment);
Moment moment_at(std::chrono::sys_seconds instant);

// Sets the clock to the instant it would show had the step not been made:
// `from` plus the time the clock has run since it was set to `to` (none for
// a stopped clock). A step that set nothing is left alone.
void take_back_step(Clock& clock, const ClockStep& step);

// Runs `record`, the rewrite that records the step. When it fails, the step
// is taken back first, then the run goes on in the handler that was in force.
void record_clock_step(Clock& clock, ErrorPath& error_path, const ClockStep& step,
                       const std::function<void()>& record);

}  // namespace kw
