#include <sys/stat.h>

#include "common/error_path.h"
#include "linux/clocks/adjtime.h"
#include "status/labels.h"
#include "status/steps.h"

namespace kw::status {

namespace {

constexpr std::string_view SET_LOCAL_RTC = "run timedatectl set-local-rtc 1";
constexpr std::string_view SAYS_UTC = "adjtime says UTC";
// In the legacy setup the system clock holds civil time, and the system
// writes it to the RTC: read back as UTC at the next start, it is moved by
// the zone's offset.
constexpr std::string_view LEGACY_SAYS_UTC =
    "adjtime says UTC: the system clock's civil time goes into the RTC and is read back as UTC "
    "at the next start";

// Whether the setup needs the RTC read as local time: the RTC clock, and the
// system clock of the legacy setup (a clock file is no machine's clock).
bool needs_local_rtc(const StatusState& state) {
  return state.rtc_in_use() || state.clock.kind == ClockInUse::Kind::system_clock;
}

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
    if (needs_local_rtc(state) && reading != RtcReading::local) {
      state.report.wrong(std::string(state.rtc_in_use() ? SAYS_UTC : LEGACY_SAYS_UTC),
                         std::string(SET_LOCAL_RTC));
    }
  } catch (const OperationFailed& failure) {
    state.report.show(ADJTIME_LABEL, failure.what());
    if (needs_local_rtc(state)) state.report.wrong(failure.what(), std::string(SET_LOCAL_RTC));
  }
}

}  // namespace kw::status
