/*
 * Gives judge_rtc_offset and hours_off the seconds by which a clock's fields run ahead, and checks
 * which offset that lead is taken to match. A lead matches within 600 seconds either way, edges
 * included. The first table asks whether it fits the recorded type's offset, the other type's or
 * neither, and whether it lies an hour from civil time; the second asks for the signed hour.
 */
#include "common/rtc_offset.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

constexpr long HOUR = ONE_HOUR_SECONDS;
// Ten minutes of drift count, a second more does not: written out, so that
// a wrong tolerance fails here.
constexpr double EDGE = 600;
constexpr double PAST_EDGE = 601;

// Amsterdam in July: winter +01:00, summer +02:00, civil time summer time.
constexpr RtcOffsets AMSTERDAM_JULY{HOUR, 2 * HOUR, 2 * HOUR};
// Amsterdam in January: civil time winter time.
constexpr RtcOffsets AMSTERDAM_JANUARY{HOUR, 2 * HOUR, HOUR};
// Lord Howe Island in January: winter +10:30, summer +11:00, the smallest
// change of any zone.
constexpr RtcOffsets LORD_HOWE_JANUARY{10 * HOUR + HOUR / 2, 11 * HOUR, 11 * HOUR};

TEST(RtcOffset, JudgedAtTheToleranceEdges) {
  struct Row {
    const char* what;
    // The half-hour zone shows that the two tolerance bands cannot meet: winter reaches up to
    // 38400 seconds and summer begins at 39000, so 38401 belongs to neither.
    RtcOffsets offsets;
    ClockType recorded;
    // A double, because half a second past the edge must already count as outside: 7800.5 against
    // a limit of 7800.
    double fields_ahead;
    RtcCarries carries;
    // True only in rows that match neither type. One hour in Amsterdam's July is also an hour from
    // civil time, yet it fits the other type, so the flag stays false.
    bool hour_from_civil_time;
  } rows[] = {
      {"at the recorded offset", AMSTERDAM_JULY, ClockType::summer, 2 * HOUR,
       RtcCarries::recorded_type, false},
      {"drifted ahead to the edge", AMSTERDAM_JULY, ClockType::summer, 2 * HOUR + EDGE,
       RtcCarries::recorded_type, false},
      {"drifted behind to the edge", AMSTERDAM_JULY, ClockType::summer, 2 * HOUR - EDGE,
       RtcCarries::recorded_type, false},
      {"past the edge ahead", AMSTERDAM_JULY, ClockType::summer, 2 * HOUR + PAST_EDGE,
       RtcCarries::neither, false},
      {"past the edge behind", AMSTERDAM_JULY, ClockType::summer, 2 * HOUR - PAST_EDGE,
       RtcCarries::neither, false},
      {"a fraction past the edge", AMSTERDAM_JULY, ClockType::summer, 2 * HOUR + EDGE + 0.5,
       RtcCarries::neither, false},
      {"the other type's offset", AMSTERDAM_JULY, ClockType::summer, HOUR, RtcCarries::other_type,
       false},
      {"the other type's, drifted to the edge", AMSTERDAM_JULY, ClockType::summer, HOUR + EDGE,
       RtcCarries::other_type, false},
      {"the other type's, past the edge", AMSTERDAM_JULY, ClockType::summer, HOUR - PAST_EDGE,
       RtcCarries::neither, false},
      {"winter recorded, summer carried", AMSTERDAM_JULY, ClockType::winter, 2 * HOUR - EDGE,
       RtcCarries::other_type, false},
      {"summer time applied twice", AMSTERDAM_JULY, ClockType::summer, 3 * HOUR,
       RtcCarries::neither, true},
      {"applied twice, drifted to the edge", AMSTERDAM_JULY, ClockType::summer, 3 * HOUR - EDGE,
       RtcCarries::neither, true},
      {"applied twice, past the edge", AMSTERDAM_JULY, ClockType::winter, 3 * HOUR + PAST_EDGE,
       RtcCarries::neither, false},
      {"winter time applied twice", AMSTERDAM_JANUARY, ClockType::winter, 0, RtcCarries::neither,
       true},
      {"two hours from civil time", AMSTERDAM_JULY, ClockType::summer, 0, RtcCarries::neither,
       false},
      {"half-hour change, drifted to the edge", LORD_HOWE_JANUARY, ClockType::winter,
       10 * HOUR + HOUR / 2 + EDGE, RtcCarries::recorded_type, false},
      {"half-hour change, between the two", LORD_HOWE_JANUARY, ClockType::winter,
       10 * HOUR + HOUR / 2 + PAST_EDGE, RtcCarries::neither, false},
      {"half-hour change, the other type", LORD_HOWE_JANUARY, ClockType::winter, 11 * HOUR - EDGE,
       RtcCarries::other_type, false},
  };
  for (const Row& row : rows) {
    // Neither expectation below prints its row, so the trace is what identifies a failing one.
    SCOPED_TRACE(row.what);
    RtcJudgement judgement = judge_rtc_offset(row.fields_ahead, row.offsets, row.recorded);
    EXPECT_EQ(judgement.carries, row.carries);
    EXPECT_EQ(judgement.hour_from_civil_time, row.hour_from_civil_time);
  }
}

// With 7200 expected, 11400 is still one hour ahead and 11401 is not. A lead of 0 is two hours
// behind and gives 0 rather than -2, so a result of 0 does not prove that the clock is right.
TEST(RtcOffset, HoursOffAtTheToleranceEdges) {
  struct Row {
    double fields_ahead;
    int hours;
  } rows[] = {
      {2 * HOUR, 0},
      {3 * HOUR, 1},
      {3 * HOUR + EDGE, 1},
      {3 * HOUR - EDGE, 1},
      {3 * HOUR + PAST_EDGE, 0},
      {HOUR, -1},
      {HOUR - EDGE, -1},
      {HOUR + PAST_EDGE, 0},
      {0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fields_ahead);
    EXPECT_EQ(hours_off(row.fields_ahead, 2 * HOUR), row.hours);
  }
}

}  // namespace
}  // namespace kw
