// The steps of a status run, in the order of the view. Each reads what it
// needs (a device, a file) at most once and adds its lines and wrong points.
#pragma once

#include "status/status_state.h"

namespace kw::status {

// The clock the programs use and where that choice is made.
void show_clock(StatusState& state);
// The RTC's fields, read once.
void show_rtc_fields(StatusState& state);
// The system clock in UTC and in the zone, and the zone with its offsets.
void show_system_clock(StatusState& state);
// How adjtime has the system read the RTC.
void show_adjtime(StatusState& state);
// Whether the kernel reports the system clock as synchronised.
void show_synchronization(StatusState& state);
// The configuration, and line 1 against what the RTC measures.
void read_configuration(StatusState& state);
void show_clock_type(StatusState& state);
// Line 12, the zone that kronwave -I names, against the zone of the changes
// (after the event file's step).
void show_zone_line(StatusState& state);
// The event file against the zone, and the next change.
void show_event_file(StatusState& state);
// Line 2, the guard's switch.
void show_guard(StatusState& state);
// Where systemd runs the machine: whether the guard's units are enabled.
void show_units(StatusState& state);

}  // namespace kw::status
