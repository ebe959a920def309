// Reading the clock once and setting it in one operation: every step takes
// the date and the time from one reading, and sets the whole instant at once,
// so that neither a step started at midnight nor a kill between two writes
// can leave the clock a day off.
#pragma once

#include <string_view>

#include "common/calendar.h"
#include "common/config.h"
#include "common/platform.h"

namespace kw {

// One reading of the clock: the instant as it stands, and its date and time
// as the steps' fields.
struct ClockReading {
  ClockInstant instant;
  Moment moment;
};

ClockReading read_clock(Clock& clock);
// The reading a setting of a date or time field starts from
// (Clock::read_instant_to_set).
ClockReading read_clock_to_set(Clock& clock);
// The moment of one reading.
Moment clock_moment(Clock& clock);

// Sets the clock to a moment worked out in full beforehand, hundredths 00.
// Fields the clock cannot take (a year out of its range, no calendar date)
// fail, and nothing is set.
void set_moment(Clock& clock, const Moment& moment, ClockSetting what, ClockType type);

// A new date in the forms the clock takes (a failing clock operation
// otherwise), the time of day kept as read.
void set_clock_date(Clock& clock, const ClockReading& as_read, std::string_view date,
                    ClockType type);
// A new time of day in the forms the clock takes (a failing clock operation
// otherwise), the date kept as read, hundredths 00.
void set_clock_time(Clock& clock, const ClockReading& as_read, std::string_view time,
                    ClockType type);

// Tells the system beside the clock (the RTC's) the offset of the clock type
// that line 1 records, at the start of every run: the kernel's zone then
// matches the RTC whatever the run does, and every setting of the run keeps
// it so. Nothing for another clock, or a line 1 that is neither S nor W.
void note_recorded_clock_type(Clock& clock, const ConfigFile& config);

}  // namespace kw
