// The system clock and the local time zone as the status reads them, once:
// UTC now, the local time it gives, the zone's offsets in that year, and
// whether the kernel reports the clock as synchronised.
#pragma once

#include <time.h>

#include <string>

#include "linux/clocks/kernel_clock.h"
#include "linux/clocks/zone_offsets.h"

namespace kw::status {

struct MachineTime {
  struct timespec utc {};
  struct tm local {};
  // TZ as set, else /etc/localtime's name.
  std::string zone;
  ZoneOffsets offsets;
  bool keeps_summer_time = false;
  bool synchronized = false;
  bool kernel_writes_rtc = false;

  int year() const;
  long offset_now() const { return local.tm_gmtoff; }
  // The zone as the tz database names it (TZ without a leading ":").
  std::string zone_name() const;
};

MachineTime read_machine_time(KernelClock& kernel);

}  // namespace kw::status
