#include "common/error_path.h"
#include "linux/clocks/rtc_device.h"
#include "status/labels.h"
#include "status/steps.h"
#include "status/time_texts.h"

namespace kw::status {

// With the system clock the RTC is read where it is present, the usual
// device; one that is missing is said and is no fault.
void show_rtc_fields(StatusState& state) {
  RtcDevice rtc(state.rtc_in_use() ? state.clock.device_or_file : "");
  try {
    state.rtc_fields = rtc.read_fields();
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
