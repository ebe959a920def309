// A change of clock type (the tool's -S and -W, the guard's change): the
// clock's fields move by the summer hour while the time itself stays, the
// clock tells the kernel the new type's offset, the change is reported and
// logged, and line 1 records the new type. A clock step and its record stand
// or fall together: a rewrite that fails takes the step back.
#pragma once

#include <functional>
#include <string_view>

#include "common/calendar.h"
#include "common/config.h"
#include "common/error_path.h"
#include "common/platform.h"

namespace kw {

// The change as worked out before anything is set.
struct ClockTypeChange {
  Moment as_read;  // the reading the step is worked out from
  Moment shifted;  // the fields after the step, with every carry
  ClockType from;  // the type that line 1 records before the change
  ClockType to;
};

// The run's parts that the change sets and writes.
struct ChangeSite {
  Platform& os;
  std::string_view config_dir;
  ConfigFile& config;
  ErrorPath& error_path;
};

// Whether the record of an earlier change is still there unsettled: no
// change of clock type may be made on top of it.
bool change_unsettled(FileSystem& files, std::string_view config_dir);

// Writes the record of the change (common/interrupted_change.h), steps the
// clock, runs `report` (what the program prints and logs once the
// clock has moved), records the new type in line 1 and saves the
// configuration, and removes the record; the signals that end a run wait
// meanwhile. A save that fails takes the step back.
void change_clock_type(const ChangeSite& site, const ClockTypeChange& change,
                       const std::function<void()>& report);

}  // namespace kw
