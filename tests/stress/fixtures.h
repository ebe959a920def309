// The configurations and clocks that the kill and parallel-runs tests start
// from: the example configuration, the log on in the configuration
// directory, no fest-day file, no boot program, no scanner.
#pragma once

#include <map>
#include <string>

#include "tests/stress/stress_run.h"

namespace kw::stress {

inline constexpr const char* SUMMER_TYPE = "Type of Time  (S/W)= S";
inline constexpr const char* WINTER_TYPE = "Type of Time  (S/W)= W";
inline constexpr const char* GUARD_ON = "Wavewarden (OFF/ON)= ON";
inline constexpr const char* GUARD_OFF = "Wavewarden (OFF/ON)= OFF";

// A June day: no change is due.
inline constexpr const char* JUNE_NOON = "1995-06-01 12:00:00";
// The hour in which summer time begins on the example event file's spring day.
inline constexpr const char* SPRING_CHANGE_HOUR = "1995-03-26 02:30:00";

inline std::string config_with(const char* clock_type, const char* guard_switch) {
  return example_config({
      {1, clock_type},
      {2, guard_switch},
      {10, "Birthday Day-File  ="},
      {13, "BOOTGATE system    = N"},
      {15, "Type Date for Virus= 0"},
      {17, "Logsystem          = Y"},
  });
}

}  // namespace kw::stress
