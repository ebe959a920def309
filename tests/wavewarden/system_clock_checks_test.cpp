// The guard on a clock that keeps the system clock beside it: the clock type
// someone else gave the clock is taken before the switching decision, and a
// stale system clock is stepped after it, under the clock type of that moment.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/config.h"
#include "tests/wavewarden/guard_run.h"

namespace kw::guard {
namespace {

constexpr const char* MOVED_TO_SUMMER =
    "The RTC was changed to Summertime elsewhere: Type of Time is now S\n";
constexpr const char* STEPPED = "The system clock was one hour off the RTC and is set right\n";
constexpr const char* TESTED = "Testing your time is Done.\n";
constexpr const char* TO_SUMMER = "Your time is changing from Wintertime to Summertime\n";

// A stopped clock with a scripted system clock beside it that records what
// the guard asks.
class ClockWithSystemClock : public testing::FakeClock, public SystemClockBeside {
 public:
  using FakeClock::FakeClock;
  SystemClockBeside* system_clock_beside() override { return this; }
  std::optional<ClockType> type_moved_elsewhere(ClockType recorded) override {
    calls.push_back(std::string("measured under ") + letter(recorded) + " at " + clock_time_text());
    return moved_to;
  }
  std::optional<ClockType> set_change_made_twice_right(ClockType recorded) override {
    calls.push_back(std::string("twice under ") + letter(recorded));
    return set_right_to;
  }
  bool step_stale_system_clock(ClockType recorded) override {
    calls.push_back(std::string("stale under ") + letter(recorded) + " at " + clock_time_text());
    return stale;
  }
  void note_clock_type(ClockType type) override {
    calls.push_back(std::string("noted ") + letter(type));
  }
  std::string zone_keeping_no_summer_time() override { return zone_without_summer_time; }

  std::optional<ClockType> moved_to;
  std::optional<ClockType> set_right_to;
  std::string zone_without_summer_time;
  bool stale = false;
  std::vector<std::string> calls;

 private:
  static char letter(ClockType type) { return type == ClockType::summer ? 'S' : 'W'; }
};

// Clock type W on 14 July 1995 at noon: the change to summer time is due.
class GuardBesideSystemClock : public GuardRun {
 protected:
  Platform os() {
    return {clock, platform.system, platform.files, platform.console, platform.run_lock};
  }
  void run_with_clock(const std::string& tail) {
    Platform services = os();
    run_on(services, tail);
  }
  char line_1() { return config().line(LINE_CLOCK_TYPE).back(); }

  ClockWithSystemClock clock{"07-14-1995", "12:00:00"};
};

TEST_F(GuardBesideSystemClock, TypeMovedElsewhereIsRecordedBeforeTheDecisionWithoutAChange) {
  clock.moved_to = ClockType::summer;
  run_with_clock("-A");
  EXPECT_EQ(platform.console.output, std::string(MOVED_TO_SUMMER) + TESTED);
  EXPECT_EQ(line_1(), 'S');
  EXPECT_EQ(clock.sets, 0);
  EXPECT_EQ(clock.calls, (std::vector<std::string>{"noted W", "measured under W at 12:00:00",
                                                   "noted S", "stale under S at 12:00:00"}));
}

// The clock was set to civil time, whose type line 1 then records before
// the decision: no change is due.
TEST_F(GuardBesideSystemClock, ChangeMadeTwiceIsSetRightBeforeTheDecision) {
  clock.set_right_to = ClockType::summer;
  run_with_clock("-A");
  EXPECT_EQ(platform.console.output,
            std::string("The RTC was one hour off civil time, a change made twice, and is set to "
                        "civil time\n") +
                TESTED);
  EXPECT_EQ(line_1(), 'S');
  EXPECT_EQ(clock.calls, (std::vector<std::string>{"noted W", "measured under W at 12:00:00",
                                                   "twice under W", "stale under S at 12:00:00"}));
}

TEST_F(GuardBesideSystemClock, StaleSystemClockIsSteppedAfterTheChangeUnderTheNewType) {
  clock.stale = true;
  run_with_clock("--SWITCH");
  EXPECT_EQ(platform.console.output, std::string(TO_SUMMER) + STEPPED);
  EXPECT_EQ(line_1(), 'S');
  EXPECT_EQ(clock.calls, (std::vector<std::string>{"noted W", "measured under W at 12:00:00",
                                                   "twice under W", "stale under S at 13:00:00"}));
}

TEST_F(GuardBesideSystemClock, AZoneWithoutSummerTimeRefusesTheChangeAndChangesNothing) {
  clock.zone_without_summer_time = "Etc/UTC";
  std::string config_before = platform.files.files[CONFIG];
  run_with_clock("-A");
  EXPECT_EQ(platform.console.output,
            "The time zone Etc/UTC keeps no summer time; set the machine's own zone with "
            "timedatectl set-timezone\n");
  EXPECT_EQ(status, ExitStatus::failed);
  EXPECT_EQ(clock.sets, 0);
  EXPECT_EQ(platform.files.files[CONFIG], config_before);
}

TEST_F(GuardBesideSystemClock, NothingIsCheckedWhileTheGuardIsOff) {
  ConfigFile off = config();
  set_config_line(off, LINE_GUARD_SWITCH, "OFF");
  configure(off);
  clock.moved_to = ClockType::summer;
  clock.stale = true;
  run_with_clock("--SWITCH");
  EXPECT_EQ(platform.console.output, "");
  // Only the kernel learns the offset that line 1 records, as at every run.
  EXPECT_EQ(clock.calls, std::vector<std::string>{"noted W"});
}

}  // namespace
}  // namespace kw::guard
