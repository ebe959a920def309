// The guard and an interrupted change of clock type: a record that the clock
// can settle is settled before the switching step, one that nothing can
// settle stops the step (no change, no system clock stepped) until
// --settle S or --settle W names the type the clock shows.
#include <gtest/gtest.h>

#include "common/interrupted_change.h"
#include "tests/wavewarden/guard_run.h"

namespace kw::guard {
namespace {

constexpr const char* RECORD = "/cfg/Kronwave.chg";

Moment at(std::string_view date, std::string_view time) {
  return {TimeFields::from_time_text(time), DateFields::from_date_text(date)};
}

class GuardWithRecord : public GuardRun {
 protected:
  // The spring change of 02:30 was interrupted; the stopped clock shows
  // `shows`.
  void interrupted_at(std::string_view shows) {
    platform.clock.stand_at("03-26-1995", shows);
    platform.files.files[RECORD] =
        change_record_text({ClockType::winter, ClockType::summer, at("03-26-1995", "02:30:00"),
                            at("03-26-1995", "03:30:00"), MachineMoment{"a boot", 0, 0}});
  }
};

TEST_F(GuardWithRecord, AStepThatWasMadeIsRecordedAndNotMadeAgain) {
  interrupted_at("03:30:00");
  run("-A");
  EXPECT_EQ(platform.clock.clock_time_text(), "03:30:00");
  EXPECT_EQ(platform.clock.sets, 0);
  EXPECT_EQ(named_clock_type(config()), ClockType::summer);
  EXPECT_FALSE(platform.files.file_exists(RECORD));
}

TEST_F(GuardWithRecord, AStepThatWasNotMadeIsMadeOnce) {
  interrupted_at("02:30:00");
  run("-A");
  EXPECT_EQ(platform.clock.clock_time_text(), "03:30:00");
  EXPECT_EQ(platform.clock.sets, 1);
  EXPECT_EQ(named_clock_type(config()), ClockType::summer);
  EXPECT_FALSE(platform.files.file_exists(RECORD));
}

TEST_F(GuardWithRecord, ARecordThatCannotBeSettledStopsEveryChangeUntilSettledByHand) {
  interrupted_at("04:10:00");  // neither of the two readings
  for (const char* tail : {"-A", "--SWITCH"}) {
    run(tail);
    EXPECT_EQ(platform.clock.sets, 0) << tail;
    EXPECT_EQ(named_clock_type(config()), ClockType::winter) << tail;
    EXPECT_TRUE(platform.files.file_exists(RECORD)) << tail;
  }

  platform.console.output.clear();
  run("--SETTLE X");
  EXPECT_EQ(status, ExitStatus::not_understood);
  EXPECT_TRUE(platform.files.file_exists(RECORD));

  run("--SETTLE S");
  EXPECT_EQ(status, ExitStatus::done);
  EXPECT_EQ(named_clock_type(config()), ClockType::summer);
  EXPECT_FALSE(platform.files.file_exists(RECORD));
  EXPECT_EQ(platform.clock.sets, 0);

  platform.console.output.clear();
  run("--SETTLE W");
  EXPECT_EQ(status, ExitStatus::failed);
  EXPECT_EQ(platform.console.output, "No interrupted change of clock type is there to settle\n");
}

}  // namespace
}  // namespace kw::guard
