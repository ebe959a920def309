// The virus step of every guard pass, the rewrite that records the run, and
// the option -VIRUS.
#pragma once

#include <string_view>
#include <vector>

#include "wavewarden/guard_state.h"

namespace kw::guard {

// The weekdays of a schedule line (line 15 whole, key field included).
struct ScanSchedule {
  std::vector<int> days;  // weekday numbers; digit d stands for d - 1
  int count = 0;          // the days counted, gaps left out
};
ScanSchedule read_scan_schedule(std::string_view schedule_line);

// Zeller's congruence: 0 Saturday, 1 Sunday, 2 Monday, up to 6 Friday.
int weekday_number(int day, int month, int year);

// Announces the schedule, starts the scanner when it is due and rewrites the
// configuration (unless scan_settled).
void virus_step(GuardState& state);

// "-VIRUS": records a scanner run by hand and ends.
void virus_option(GuardState& state);

}  // namespace kw::guard
