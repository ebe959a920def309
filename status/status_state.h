// The one value of a status run: what was read once, and the view as it is
// built. Every step reads from it and adds its lines and wrong points.
#pragma once

#include <optional>
#include <string>

#include "common/clock_instant.h"
#include "common/config.h"
#include "linux/clocks/kernel_clock.h"
#include "status/clock_in_use.h"
#include "status/machine_time.h"
#include "status/report.h"

namespace kw::status {

struct StatusState {
  std::string config_dir;
  ClockInUse clock;
  MachineTime machine;
  // The RTC's fields, when it was read.
  std::optional<ClockInstant> rtc_fields;
  // The configuration, when it could be read.
  std::optional<ConfigFile> config;
  // The zone whose civil time the clock shows, where the event file's step
  // could tell it.
  std::optional<std::string> changes_zone;
  Report report;

  bool rtc_in_use() const { return clock.kind == ClockInUse::Kind::rtc; }
  // The RTC's fields minus UTC, in seconds; only once they were read.
  long long rtc_offset() const { return utc_of(*rtc_fields).tv_sec - machine.utc.tv_sec; }
};

}  // namespace kw::status
