#include <sys/stat.h>

#include "common/error_path.h"
#include "linux/clocks/adjtime.h"
#include "status/labels.h"
#include "status/steps.h"

namespace kw::status {

namespace {

constexpr std::string_view SET_LOCAL_RTC = "run timedatectl set-local-rtc 1";

std::string reading_text(RtcReading reading, const std::string& file) {
  struct stat status {};
  std::string where = ::stat(file.c_str(), &status) == 0 ? file : "there is no " + file;
  if (reading == RtcReading::local) return "LOCAL, the RTC read as local time (" + where + ")";
  return "UTC, the RTC read as UTC (" + where + ")";
}

}  // namespace

// The RTC clock needs the system to read the RTC as local time.
void show_adjtime(StatusState& state) {
  std::string file = adjtime_file();
  try {
    RtcReading reading = rtc_reading(file);
    state.report.show(ADJTIME_LABEL, reading_text(reading, file));
    if (state.rtc_in_use() && reading != RtcReading::local) {
      state.report.wrong("adjtime says UTC: " + std::string(SET_LOCAL_RTC));
    }
  } catch (const OperationFailed& failure) {
    state.report.show(ADJTIME_LABEL, failure.what());
    if (state.rtc_in_use()) {
      state.report.wrong(std::string(failure.what()) + ": " + std::string(SET_LOCAL_RTC));
    }
  }
}

}  // namespace kw::status
