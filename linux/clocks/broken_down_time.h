// A clock instant as the C library's broken-down time (struct tm), and back:
// the one place where its fields meet the library's year from 1900 and
// month from 0.
#pragma once

#include <time.h>

#include "common/clock_instant.h"

namespace kw {

// The date and time of day of `instant`; the summer-time flag -1 (to be
// found out), the weekday and the day of the year 0.
struct tm broken_down_of(const ClockInstant& instant);

// The date and time of day of `fields`, with `hundredths`.
ClockInstant instant_of(const struct tm& fields, int hundredths);

}  // namespace kw
