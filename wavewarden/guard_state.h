// The run state of one invocation of the automatic clock guard.
#pragma once

#include <string>
#include <vector>

#include "common/config.h"
#include "common/error_path.h"
#include "common/platform.h"

namespace kw::guard {

struct GuardState {
  explicit GuardState(Platform& platform) : os(platform) {}

  Platform& os;
  std::string config_dir;
  ConfigFile config;
  ConfigReader config_reader;  // each reading of the file goes through it
  // The command tail: leading blanks removed, letters upper-cased.
  std::string tail;
  // The handler that a failing operation continues in.
  ErrorPath error_path;

  bool quiet_mode = false;   // "-GA": some console lines are left out
  bool active_mode = false;  // "-AC": passes follow each other until ESC
  bool share_mode = false;   // line 23: lock the event and fest-day files while reading
  bool log_enabled = false;  // line 17, taken by each option
  std::string current_year;  // of the date text at start-up

  // The automatic path.
  std::string today;               // date text kept for the switching decision
  std::string fest_file;           // line 10 as taken at the pass start
  bool skip_control_once = false;  // set after a change in active mode
  bool bootgate_disabled = false;  // the boot program was switched off in this run
  bool change_unsettled = false;   // an interrupted change was found that no run can settle

  // The virus step.
  std::vector<int> scan_days;  // weekday numbers of the schedule
  double scan_times = 0;
  std::string scan_period;
  bool scan_settled = false;  // active mode: nothing more to announce today
  bool record_scan = false;   // "-VIRUS"
};

}  // namespace kw::guard
