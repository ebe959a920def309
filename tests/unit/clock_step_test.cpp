/*
 * Checks how a clock step is undone, and when. Taking a step back sets the clock to the original
 * instant plus the time that has passed since the step. Recording a step guards it while the
 * record is being written: if the record fails, the step is taken back first and the error handler
 * in force runs after that. Once the record has succeeded, later failures leave the step alone. A
 * fake clock holds the time and notes the sets made on it, so each test can see what happened and
 * in which order.
 */
#include "common/clock_step.h"

#include <gtest/gtest.h>

#include "tests/fakes/memory_platform.h"

namespace kw {
namespace {

Moment at(std::string_view date, std::string_view time) {
  return {TimeFields::from_time_text(time), DateFields::from_date_text(date)};
}

// The result is now minus to plus from. In the third case the clock stepped to 00:59:30 and now
// shows 01:00:15, so 45 seconds have passed; added to 23:59:30 on 02-28-1996, they give 00:00:15
// on 02-29.
TEST(TakeBackStep, OriginalInstantPlusTheTimeElapsedSinceTheStep) {
  struct Row {
    const char* from_date;
    const char* from_time;
    const char* to_date;
    const char* to_time;
    const char* now_date;  // what the clock shows when the step is taken back
    const char* now_time;
    const char* back_date;
    const char* back_time;
  } rows[] = {
      // A stopped clock: the original instant.
      {"03-26-1995", "02:30:00", "03-26-1995", "03:30:00", "03-26-1995", "03:30:00", "03-26-1995",
       "02:30:00"},
      // A running clock: one hour back from where it now stands.
      {"03-26-1995", "02:30:00", "03-26-1995", "03:30:00", "03-26-1995", "03:30:07", "03-26-1995",
       "02:30:07"},
      // Across midnight, the end of February in a leap year and the year.
      {"02-28-1996", "23:59:30", "02-29-1996", "00:59:30", "02-29-1996", "01:00:15", "02-29-1996",
       "00:00:15"},
      {"03-01-1995", "00:15:00", "02-28-1995", "23:15:00", "02-28-1995", "23:15:02", "03-01-1995",
       "00:15:02"},
      {"12-31-1995", "23:40:10", "01-01-1996", "00:40:10", "01-01-1996", "00:41:00", "12-31-1995",
       "23:41:00"},
      // A zone change of five and a half hours.
      {"07-14-1995", "12:00:00", "07-14-1995", "17:30:00", "07-14-1995", "17:30:01", "07-14-1995",
       "12:00:01"},
  };
  for (const Row& row : rows) {
    testing::FakeClock clock(row.now_date, row.now_time);
    take_back_step(clock, {at(row.from_date, row.from_time), at(row.to_date, row.to_time)});
    // Date and time are compared separately, since an error in the carry over midnight can leave
    // the time right and the date wrong.
    EXPECT_EQ(clock.clock_date_text(), row.back_date) << row.from_date << " " << row.from_time;
    EXPECT_EQ(clock.clock_time_text(), row.back_time) << row.from_date << " " << row.from_time;
  }
}

// From and to are the same instant, so there is nothing to undo. The clock refuses sets here,
// which would show an attempt to set it to the time it already has.
TEST(TakeBackStep, AStepThatSetNothingSetsNothing) {
  testing::FakeClock clock("03-26-1995", "12:00:00");
  clock.refuse_sets = true;
  Moment same = at("03-26-1995", "11:00:00");
  EXPECT_NO_THROW(take_back_step(clock, {same, same}));
}

// The handler notes the time it finds on the clock. Seeing 02:30:00 rather than 03:30:00 proves
// that the step was undone before the handler ran, not after it.
TEST(RecordClockStep, FailingRecordTakesTheStepBackThenRunsTheHandlerInForce) {
  testing::FakeClock clock("03-26-1995", "03:30:00");
  std::string seen;
  // Ends by end_program, which reaches the test as ProgramEnd.
  ErrorPath error_path = [&] {
    seen = clock.clock_time_text();
    end_program(ExitStatus::failed);
  };
  ClockStep step{at("03-26-1995", "02:30:00"), at("03-26-1995", "03:30:00")};
  EXPECT_THROW(run_with_error_path(error_path,
                                   [&] {
                                     record_clock_step(clock, error_path, step,
                                                       [] { operation_failed("disk full"); });
                                   }),
               ProgramEnd);
  EXPECT_EQ(seen, "02:30:00");

  // A record that succeeds leaves the step and the handler as they were.
  bool handler_ran = false;
  ErrorPath plain = [&] { handler_ran = true; };
  // The clock already stands at 02:30:00 from the first part. A wrong second undoing would move it
  // one hour further back, to 01:30:00.
  record_clock_step(clock, plain, step, [] {});
  EXPECT_EQ(clock.clock_time_text(), "02:30:00");
  // Called directly to show that record_clock_step has put the caller's own handler back in place.
  plain();
  EXPECT_TRUE(handler_ran);
}

// The record succeeds and the failure comes later within the same run. The earlier handler must
// run, and the count of 0 sets shows that the clock was not moved and moved back again.
TEST(RecordClockStep, AFailureAfterARecordedStepLeavesTheStepAndRunsTheHandlerBefore) {
  testing::FakeClock clock("03-26-1995", "03:30:00");
  bool handler_before_ran = false;
  ErrorPath error_path = [&] {
    handler_before_ran = true;
    end_program(ExitStatus::failed);
  };
  ClockStep step{at("03-26-1995", "02:30:00"), at("03-26-1995", "03:30:00"),
                 ClockSetting::new_clock_type, ClockType::winter};
  EXPECT_THROW(run_with_error_path(error_path,
                                   [&] {
                                     record_clock_step(clock, error_path, step, [] {});
                                     operation_failed("a later step");
                                   }),
               ProgramEnd);
  EXPECT_TRUE(handler_before_ran);
  EXPECT_EQ(clock.clock_time_text(), "03:30:00");
  EXPECT_EQ(clock.sets, 0);
}

// Both types are tried, so a fixed type in the undoing could not pass.
TEST(TakeBackStep, SetsTheClockTypeRecordedBeforeTheStep) {
  for (ClockType before : {ClockType::winter, ClockType::summer}) {
    testing::FakeClock clock("03-26-1995", "03:30:00");
    take_back_step(clock, {at("03-26-1995", "02:30:00"), at("03-26-1995", "03:30:00"),
                           ClockSetting::new_clock_type, before});
    EXPECT_EQ(clock.last_type, before);
    EXPECT_EQ(clock.last_setting, ClockSetting::new_clock_type);
  }
}

}  // namespace
}  // namespace kw
