#include "common/clock_type_change.h"

#include <string>

#include "common/clock_setting.h"
#include "common/clock_step.h"
#include "common/interrupted_change.h"

namespace kw {

bool change_unsettled(FileSystem& files, std::string_view config_dir) {
  return files.file_exists(change_record_path(config_dir));
}

void change_clock_type(const ChangeSite& site, const ClockTypeChange& change,
                       const std::function<void()>& report) {
  Platform& os = site.os;
  std::string record_path = change_record_path(site.config_dir);
  // From the record to line 1, a signal that would end the run waits; a
  // kill meanwhile leaves the record for the next run to settle.
  os.system.hold_ending_signals();
  os.files.replace_file(record_path,
                        change_record_text({change.from, change.to, change.as_read, change.shifted,
                                            os.system.machine_moment()}));
  {
    // A step that fails has set nothing: its record goes with it.
    ErrorPath before = site.error_path;
    HandlerInScope stepping(site.error_path, [&os, &record_path, before] {
      ignore_failure([&] { os.files.remove_file(record_path); });
      if (before) before();
    });
    set_moment(os.clock, change.shifted, ClockSetting::new_clock_type, change.to);
  }
  report();
  record_clock_type(site.config, change.to);
  record_clock_step(
      os.clock, site.error_path,
      ClockStep{change.as_read, change.shifted, ClockSetting::new_clock_type, change.from},
      [&site] { save_config(site.os.files, site.config_dir, site.config); });
  os.files.remove_file(record_path);
  os.system.release_ending_signals();
}

}  // namespace kw
