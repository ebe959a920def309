// The record of a change of clock type in progress, Kronwave.chg in the
// configuration directory: on disk before the clock steps, gone once line 1
// records the new type. A run that finds it settles the change before it
// makes one: it tells from the clock whether the step was made, and records
// line 1 accordingly; where nothing can tell, no change is made on top of it
// until it is settled by hand (wavewarden --settle).
//
// The record is a few lines "key value", each ended by LF:
//   change of clock type        (the first line, as it stands)
//   from W                      (line 1's type before the change)
//   to S                        (the type after it)
//   clock-before 03-26-1995 02:30:00
//   clock-after 03-26-1995 03:30:00
//   boot 5e2c...                (the kernel's boot id)
//   since-boot 8123456789       (nanoseconds since the boot began)
//   system-clock 796184999000000000  (the system clock, UTC nanoseconds)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/calendar.h"
#include "common/config.h"
#include "common/platform.h"

namespace kw {

inline constexpr std::string_view CHANGE_RECORD_NAME = "Kronwave.chg";

struct ChangeRecord {
  ClockType from = ClockType::winter;
  ClockType to = ClockType::summer;
  Moment before;  // the clock's reading the step was worked out from
  Moment after;   // what the step set it to
  MachineMoment at;
};

std::string change_record_path(std::string_view config_dir);
std::string change_record_text(const ChangeRecord& record);
// Nothing when the text is not a whole record.
std::optional<ChangeRecord> change_record_from(std::string_view text);

// What a record tells about the clock.
enum class StepFound { made, not_made, unknown };

// Whether the clock, reading `now` at `machine_now`, was stepped: within one
// boot from the time since the record (a clock that stands still or runs
// with the system clock needs no boot), else from the system clock beside
// it, where it is synchronised. Within two seconds of exactly one of the two
// readings, or unknown.
StepFound find_step(const ChangeRecord& record, ClockRunning running, const Moment& now,
                    const MachineMoment& machine_now, SystemClockBeside* beside);

enum class Settlement {
  none,       // no record
  settled,    // line 1 now agrees with the clock, and the record is gone
  unsettled,  // the record stays; no change of clock type may be made
};

// Settles a record found in the configuration directory (see above), saving
// line 1 where it must change, and logs the outcome as `program` when the
// log is on (a log that cannot be written loses the entry).
Settlement settle_interrupted_change(Platform& os, std::string_view config_dir, ConfigFile& config,
                                     Program program);

// Settles by hand: line 1 records `type`, the kernel learns its offset, and
// the record is gone. False when there was no record.
bool settle_change_as(Platform& os, std::string_view config_dir, ConfigFile& config,
                      Program program, ClockType type);

}  // namespace kw
