// Which offset from UTC an RTC kept in local time carries: its fields, read
// as UTC, less UTC as the system clock gives it, against the two offsets of
// the zone's year. One judgement for the RTC clock, the guard and the status
// view.
#pragma once

#include "common/platform.h"

namespace kw {

// How far the RTC may stand from a whole offset and still count as carrying
// it. An RTC drifts between two synchronisations of the system clock: a
// crystal of +-20 ppm gains or loses 1.7 s a day, a poor one of +-100 ppm
// 8.6 s, and a machine may stay off for weeks. Ten minutes holds 70 days of
// the poor one and most of a year of the good one, yet stays below the
// 15 minutes half-way between the two offsets of the zone with the smallest
// change (half an hour) and far below the 30 minutes half-way between whole
// hours: no offset is ever taken for another.
inline constexpr long RTC_OFFSET_TOLERANCE_SECONDS = 10 * 60;

inline constexpr long ONE_HOUR_SECONDS = 60 * 60;

// The offsets east of UTC, in seconds, that the fields of each clock type
// carry in a year, and the zone's offset in force now (civil time).
struct RtcOffsets {
  long winter_seconds = 0;
  long summer_seconds = 0;
  long civil_seconds = 0;

  long of(ClockType type) const {
    return type == ClockType::summer ? summer_seconds : winter_seconds;
  }
};

enum class RtcCarries {
  recorded_type,  // the offset of the clock type recorded in line 1
  other_type,     // the other type's: someone else moved it, or a change went past
  neither,
};

struct RtcJudgement {
  RtcCarries carries = RtcCarries::neither;
  // At neither type's offset but exactly one hour from civil time: a change
  // applied twice.
  bool hour_from_civil_time = false;
};

ClockType other_type(ClockType type);

// Whether `fields_ahead` (the fields less UTC, seconds) stands at `offset`.
bool stands_at_offset(double fields_ahead, long offset);

// +1 where the fields stand one hour above `offset`, -1 one hour below, 0
// otherwise.
int hours_off(double fields_ahead, long offset);

RtcJudgement judge_rtc_offset(double fields_ahead, const RtcOffsets& offsets, ClockType recorded);

// While the kernel itself keeps the system clock synchronised
// (`kernel_writes_rtc`: chrony with rtcsync, ntpd) it writes it into the RTC
// every eleven minutes, adding its zone only where the first setting of the
// zone at start marked the RTC local, which no start at offset 0 does: in a
// zone whose winter offset is 0 it may write UTC, also in summer, and
// nothing set afterwards changes that.
bool kernel_writes_utc(bool kernel_writes_rtc, const RtcOffsets& offsets);

// Whether the fields stand at UTC, while civil time is not, where the kernel
// writes UTC: the kernel's own write, not a change made elsewhere; its next
// write would undo any change of line 1 or of the RTC made because of it.
bool kernel_wrote_utc(bool kernel_writes_rtc, double fields_ahead, const RtcOffsets& offsets);

}  // namespace kw
