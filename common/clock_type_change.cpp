#include "common/clock_type_change.h"

#include "common/clock_setting.h"
#include "common/clock_step.h"

namespace kw {

void change_clock_type(const ChangeSite& site, const ClockTypeChange& change,
                       const std::function<void()>& report) {
  Clock& clock = site.os.clock;
  set_moment(clock, change.shifted, ClockSetting::new_clock_type, change.to);
  report();
  record_clock_type(site.config, change.to);
  record_clock_step(
      clock, site.error_path,
      ClockStep{change.as_read, change.shifted, ClockSetting::new_clock_type, change.from},
      [&site] { save_config(site.os.files, site.config_dir, site.config); });
}

}  // namespace kw
