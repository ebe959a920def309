// The guard and the run lock: held from the first read of the configuration,
// let go while a command runs or a key is awaited, and a configuration that
// another run changed meanwhile is read again before the guard goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wavewarden/guard_run.h"

namespace kw::guard {
namespace {

constexpr const char* TAKE = "take /cfg/Kronwave.lck";
constexpr const char* RELEASE = "release";

class GuardRunLock : public GuardRun {
 protected:
  // What another run writes while this one has let the lock go.
  void meanwhile_set(int n, std::string value) {
    platform.run_lock.while_released = [this, n, value] {
      ConfigFile other = config();
      set_config_line(other, n, value);
      configure(other);
    };
  }
};

TEST_F(GuardRunLock, TakenBeforeTheFirstReadAndHeldToTheEnd) {
  platform.files.on_open = [this](std::string_view name) {
    EXPECT_TRUE(name != CONFIG || platform.run_lock.held);
  };
  for (const char* tail : {"-A", "OFF", "-KRW X", "-VIRUS", "HELP"}) {
    platform.run_lock.events.clear();
    run(tail);
    EXPECT_EQ(platform.run_lock.events, std::vector<std::string>{TAKE}) << tail;
    EXPECT_TRUE(platform.run_lock.held) << tail;
  }
}

TEST_F(GuardRunLock, ChangeMadeByAnotherRunWhileTheBootProgramRanIsNotMadeTwice) {
  // The spring change is due; while the boot program runs, another guard
  // makes it: the clock moves on and line 1 says S.
  platform.clock.set_clock_date("03-26-1995");
  platform.clock.set_clock_time("02:30:00");
  ConfigFile start = config();
  set_config_line(start, LINE_BOOTGATE_SWITCH, "Y");
  configure(start);
  bool other_run_done = false;
  platform.run_lock.while_released = [this, &other_run_done] {
    if (other_run_done) return;
    other_run_done = true;
    platform.clock.set_clock_time("03:30:00");
    ConfigFile other = config();
    set_config_line(other, LINE_CLOCK_TYPE, "S");
    configure(other);
  };
  run("-A");
  EXPECT_EQ(platform.console.output, "Testing your time is Done.\n");
  EXPECT_EQ(platform.clock.clock_time_text(), "03:30:00");
  EXPECT_EQ(config().line(LINE_CLOCK_TYPE), "Type of Time  (S/W)= S");
  EXPECT_EQ(platform.system.commands_run, (std::vector<std::string>{"Command /c bootgate /dis"}));
  EXPECT_EQ(platform.run_lock.events, (std::vector<std::string>{TAKE, RELEASE, TAKE}));
}

TEST_F(GuardRunLock, RewriteAfterTheScannerKeepsWhatAnotherRunWroteMeanwhile) {
  ConfigFile start = config();
  set_config_line(start, LINE_GUARD_SWITCH, "OFF");
  set_config_line(start, LINE_VIRUS_SCHEDULE, "D");
  configure(start);
  meanwhile_set(LINE_ZONE_TIME, "+2");
  run("-A");
  ConfigFile after = config();
  EXPECT_EQ(config_value(after, LINE_ZONE_TIME), "+2");
  EXPECT_EQ(config_value(after, LINE_LATEST_DATE), "07-14-1995");
  EXPECT_EQ(config_value(after, LINE_VIRUS_SCHEDULE), "W1234567");
  EXPECT_EQ(platform.system.commands_run, std::vector<std::string>{"command /c scan"});
}

// Another guard run that takes the lock while the scanner runs finds the
// day's scan recorded, so the scanner starts once a day.
TEST_F(GuardRunLock, TheScannersDayIsRecordedBeforeTheLockIsLetGoForIt) {
  ConfigFile start = config();
  set_config_line(start, LINE_GUARD_SWITCH, "OFF");
  set_config_line(start, LINE_VIRUS_SCHEDULE, "W1234567");
  configure(start);
  std::string recorded_meanwhile;
  platform.run_lock.while_released = [this, &recorded_meanwhile] {
    recorded_meanwhile = config_value(config(), LINE_LATEST_DATE);
  };
  run("-A");
  EXPECT_EQ(recorded_meanwhile, "07-14-1995");
  EXPECT_EQ(platform.system.commands_run, std::vector<std::string>{"command /c scan"});
  EXPECT_EQ(config_value(config(), LINE_LATEST_TIME), "12:00:00");
}

TEST_F(GuardRunLock, ActiveModeHoldsItForOnePassAtATime) {
  ConfigFile start = config();
  set_config_line(start, LINE_CLOCK_TYPE, "S");
  configure(start);
  // Another run switches the guard off during the first key poll: the next
  // pass reads it and ends.
  meanwhile_set(LINE_GUARD_SWITCH, "OFF");
  run("-AC");
  EXPECT_EQ(platform.console.output,
            "Press ESC to inactive.\nWavewarden is active now.\n"
            "Wavewarden is off. Kronwave doesn't run active...\n");
  EXPECT_EQ(platform.run_lock.events, (std::vector<std::string>{TAKE, RELEASE, TAKE}));
}

}  // namespace
}  // namespace kw::guard
