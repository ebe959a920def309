/*
 * Compares an RTC's lead over UTC, in seconds, with the zone's offsets, each time through one
 * tolerance test. The judgement tries the recorded type, then the other, and looks for an hour's
 * shift from civil time only when both fail. The kernel tests are separate and change no state.
 */
#include "common/rtc_offset.h"

#include <cmath>

namespace kw {

ClockType other_type(ClockType type) {
  return type == ClockType::summer ? ClockType::winter : ClockType::summer;
}

bool stands_at_offset(double fields_ahead, long offset) {
  return std::fabs(fields_ahead - static_cast<double>(offset)) <=
         static_cast<double>(RTC_OFFSET_TOLERANCE_SECONDS);
}

int hours_off(double fields_ahead, long offset) {
  if (stands_at_offset(fields_ahead, offset + ONE_HOUR_SECONDS)) return 1;
  if (stands_at_offset(fields_ahead, offset - ONE_HOUR_SECONDS)) return -1;
  return 0;
}

RtcJudgement judge_rtc_offset(double fields_ahead, const RtcOffsets& offsets, ClockType recorded) {
  RtcJudgement judgement;
  // Asked first, so the recorded type wins where both offsets are equal.
  if (stands_at_offset(fields_ahead, offsets.of(recorded))) {
    judgement.carries = RtcCarries::recorded_type;
  } else if (stands_at_offset(fields_ahead, offsets.of(other_type(recorded)))) {
    judgement.carries = RtcCarries::other_type;
  } else {
    judgement.hour_from_civil_time = hours_off(fields_ahead, offsets.civil_seconds) != 0;
  }
  return judgement;
}

bool kernel_writes_utc(bool kernel_writes_rtc, const RtcOffsets& offsets) {
  return kernel_writes_rtc && offsets.winter_seconds == 0;
}

bool kernel_wrote_utc(bool kernel_writes_rtc, double fields_ahead, const RtcOffsets& offsets) {
  // At civil offset 0, fields at UTC would not tell the kernel's write from civil time.
  return kernel_writes_utc(kernel_writes_rtc, offsets) && offsets.civil_seconds != 0 &&
         stands_at_offset(fields_ahead, 0);
}

}  // namespace kw
