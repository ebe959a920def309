#include <time.h>

#include "common/error_path.h"
#include "linux/clocks/rtc_device.h"
#include "status/labels.h"
#include "status/steps.h"
#include "status/time_texts.h"

namespace kw::status {

namespace {

constexpr const char* HOURS_AND_MINUTES_FORM = "%H:%M";
constexpr std::size_t HOURS_AND_MINUTES_CHARS = sizeof "00:00";

// The RTC's battery died: the field setting from civil time sets it.
void show_no_valid_time(StatusState& state, const RtcDevice& rtc) {
  char now[HOURS_AND_MINUTES_CHARS];
  std::size_t length = strftime(now, sizeof now, HOURS_AND_MINUTES_FORM, &state.machine.local);
  state.report.show(RTC_FIELDS_LABEL, rtc.name() + " holds no valid time");
  if (!state.rtc_in_use()) return;
  state.report.wrong("the RTC holds no valid time", "kronwave /HM " + std::string(now, length) +
                                                        " sets it to civil time, with the "
                                                        "system clock's date");
}

}  // namespace

// With the system clock the RTC is read where it is present, the usual
// device; one that is missing is said and is no fault.
void show_rtc_fields(StatusState& state) {
  RtcDevice rtc(state.rtc_in_use() ? state.clock.device_or_file : "");
  try {
    state.rtc_fields = rtc.read_valid_fields();
    if (!state.rtc_fields) return show_no_valid_time(state, rtc);
  } catch (const OperationFailed& failure) {
    state.report.show(RTC_FIELDS_LABEL, failure.what());
    if (state.rtc_in_use()) {
      state.report.wrong(failure.what(),
                         "name the RTC's device in KRONWAVE_CLOCK=rtc:DEVICE; reading it "
                         "needs root");
    }
    return;
  }
  state.report.show(RTC_FIELDS_LABEL, instant_text(*state.rtc_fields) + " (UTC" +
                                          offset_text(state.rtc_offset()) + ")");
}

}  // namespace kw::status
