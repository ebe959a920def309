// The adjtime file: its third line says whether the system reads the RTC as
// local time or as UTC at start (timedatectl set-local-rtc writes it).
#pragma once

#include <string>

namespace kw {

enum class RtcReading { utc, local };

// The file that KRONWAVE_ADJTIME names, else /etc/adjtime.
std::string adjtime_file();

// "LOCAL" on the third line: local; any other line, or no file: UTC, as the
// system's own tools read it. A file that exists but cannot be read adds its
// reason line on standard error and goes to the error path in force.
RtcReading rtc_reading(const std::string& adjtime_path);

}  // namespace kw
