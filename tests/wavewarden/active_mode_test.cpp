// Active mode's pace: the key poll waits a second, a pass takes the date
// afresh, and a rewrite that changes nothing writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/wavewarden/guard_run.h"

namespace kw::guard {
namespace {

using std::chrono::milliseconds;

// Gives no key for a number of polls, then ESC; records each poll's wait.
class EscAfterPolls : public testing::RecordingConsole {
 public:
  explicit EscAfterPolls(int empty_polls) : empty_polls_(empty_polls) {}
  Key wait_key_for(milliseconds at_most) override {
    waits.push_back(at_most);
    if (static_cast<int>(waits.size()) <= empty_polls_) return {};
    return {Key::Kind::key, "\x1b"};
  }
  std::vector<milliseconds> waits;

 private:
  int empty_polls_;
};

// A stopped clock that refuses to be set more than a few times, so that a
// guard that flips the clock for ever ends.
class FewSetsClock : public testing::FakeClock {
 public:
  using FakeClock::FakeClock;
  void set_instant(const ClockInstant& wanted, ClockSetting what, ClockType type_after) override {
    if (sets >= MOST_SETS) operation_failed("too many sets");
    FakeClock::set_instant(wanted, what, type_after);
  }

 private:
  static constexpr int MOST_SETS = 4;
};

TEST_F(GuardRun, KeyPollWaitsASecondAndAnUnchangedRewriteWritesNothing) {
  // Summer time in July: no change is due; schedule 0 rewrites every pass.
  ConfigFile start = config();
  set_config_line(start, LINE_CLOCK_TYPE, "S");
  configure(start);
  EscAfterPolls console(3);
  Platform os{platform.clock, platform.system, platform.files, console, platform.run_lock};
  run_on(os, "-AC");
  EXPECT_EQ(console.waits, std::vector<milliseconds>(4, std::chrono::seconds(1)));
  // Only the first pass changed lines 6 and 7; the others wrote nothing.
  EXPECT_EQ(platform.files.replacements, 1);
  EXPECT_EQ(config_value(config(), LINE_LATEST_DATE), "07-14-1995");
}

TEST_F(GuardRun, ActiveChangeAcrossMidnightIsMadeOnce) {
  // 23:30 winter time on the spring change day: summer time moves the clock
  // into the next day, whose pass must find no change due.
  FewSetsClock clock("03-26-1995", "23:30:00");
  EscAfterPolls console(0);
  Platform os{clock, platform.system, platform.files, console, platform.run_lock};
  run_on(os, "-AC");
  EXPECT_EQ(console.output,
            "Press ESC to inactive.\nWavewarden is active now.\n"
            "Your time is changing from Wintertime to Summertime\nKronwave is inactive now\n");
  EXPECT_EQ(clock.sets, 1);
  EXPECT_EQ(clock.clock_date_text(), "03-27-1995");
  EXPECT_EQ(clock.clock_time_text(), "00:30:00");
  EXPECT_EQ(config().line(LINE_CLOCK_TYPE), "Type of Time  (S/W)= S");
}

}  // namespace
}  // namespace kw::guard
