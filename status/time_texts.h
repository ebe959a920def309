// How the status view writes instants and offsets from UTC.
#pragma once

#include <string>

#include "common/clock_instant.h"

namespace kw::status {

// YYYY-MM-DD HH:MM:SS, hundredths left out.
std::string instant_text(const ClockInstant& instant);

// An offset east of UTC as +HH:MM, with :SS where it has seconds.
std::string offset_text(long long seconds_east);

}  // namespace kw::status
