// Ways out of the guard that the end-to-end cases cannot bring about: a
// configuration that cannot be written, a scanner that cannot be started,
// and the end of input in active mode.
#include <gtest/gtest.h>

#include "tests/wavewarden/guard_run.h"

namespace kw::guard {
namespace {

TEST_F(GuardRun, UnwritableConfigurationEndsOnOffAndTheRewrite) {
  struct Row {
    const char* tail;
    const char* guard_switch;
    const char* output;
  } rows[] = {
      {"OFF", "ON", "Wavewarden is OFF\nKronwave.Cfg is not found!\n"},
      {"ON", "OFF", "Wavewarden is ON\nKronwave.Cfg is not found!\n"},
      {"-VIRUS", "ON", "Kronwave.Cfg is not found!\n"},
      {"-A", "OFF", "Kronwave.Cfg is not found!\n"},
      {"-KRW NEW96", "ON",
       "NEW96.krw is not found. Kronwave can't change your Kronwave.cfg either.\n"},
  };
  for (const Row& row : rows) {
    ConfigFile start = config();
    set_config_line(start, LINE_GUARD_SWITCH, row.guard_switch);
    configure(start);
    platform.files.files["NEW96.krw"] = "";
    platform.files.unwritable.insert(CONFIG);
    platform.console.output.clear();
    run(row.tail);
    EXPECT_EQ(platform.console.output, row.output) << row.tail;
  }
}

// Whole groups over and over, megabytes of them: refused as the guard
// refuses any configuration it cannot read, after the bound at most.
TEST_F(GuardRun, AHugeConfigurationIsRefusedWithoutBeingReadWhole) {
  platform.files.files[CONFIG] = huge_config(platform.files.files[CONFIG]);
  run("-A");
  EXPECT_EQ(platform.console.output, "Kronwave.Cfg is not found!\n");
  EXPECT_LE(platform.files.bytes_read, CONFIG_MOST_BYTES + platform.files.chunk_size);
}

TEST_F(GuardRun, UnwritableConfigurationDuringAChangeGivesTheTwoLines) {
  platform.clock.set_clock_date("03-26-1995");
  platform.clock.set_clock_time("02:30:00");
  platform.files.unwritable.insert(CONFIG);
  run("-A");
  EXPECT_EQ(platform.console.output,
            "Your time is changing from Wintertime to Summertime\n"
            "Kronwave can't change summertime or wintertime in your time\n"
            "You must change new config for new year!\n");
}

TEST_F(GuardRun, ChangeWhoseRecordCannotBeWrittenIsTakenBack) {
  platform.clock.set_clock_date("03-26-1995");
  platform.clock.set_clock_time("02:30:00");
  std::string before = platform.files.files[CONFIG];
  platform.files.unwritable.insert(CONFIG);
  // Every run on the change day finds the same clock and the same type.
  for (int round = 0; round < 3; ++round) {
    run("-A");
    EXPECT_EQ(platform.clock.clock_time_text(), "02:30:00") << round;
    EXPECT_EQ(platform.files.files[CONFIG], before);
  }
  // A log that cannot be written either: the type's record fails as well.
  ConfigFile logging = config();
  set_config_line(logging, LINE_LOG_SWITCH, "Y");
  set_config_line(logging, LINE_LOG_NAME, "/no/such/dir/x.log");
  configure(logging);
  platform.files.unwritable.insert("/no/such/dir/x.log");
  platform.console.output.clear();
  run("-A");
  EXPECT_EQ(platform.console.output,
            "Kronwave can't change summertime or wintertime in your time\n"
            "You must change new config for new year!\n");
  EXPECT_EQ(platform.clock.clock_time_text(), "02:30:00");
}

TEST_F(GuardRun, EventFileNameThatLine14CannotHoldIsNotFound) {
  std::string before = platform.files.files[CONFIG];
  for (std::string name : {"A\r\nB.krw", "A\nB.krw", "A,B.krw", "A\x1a.krw"}) {
    platform.files.files[name] = "1996  03    31    09     29   02 03\r\n";
    platform.console.output.clear();
    run("-KRW " + name);
    EXPECT_EQ(platform.console.output,
              name + " is not found. Kronwave can't change your Kronwave.cfg either.\n");
    EXPECT_EQ(platform.files.files[CONFIG], before);
  }
}

TEST_F(GuardRun, ScannerThatCannotStartEndsBeforeTheRewrite) {
  ConfigFile start = config();
  set_config_line(start, LINE_GUARD_SWITCH, "OFF");
  set_config_line(start, LINE_VIRUS_SCHEDULE, "W1234567");
  configure(start);
  std::string before = platform.files.files[CONFIG];
  platform.system.on_command = [](std::string_view) { operation_failed("no shell"); };
  run("-A");
  EXPECT_EQ(platform.console.output,
            "Kronwave can run Virusscanning 1x in a day\n"
            "Starting your own virusscanner...\n"
            "ERROR: scan is not found.\n");
  EXPECT_EQ(platform.files.files[CONFIG], before);
}

TEST_F(GuardRun, RefusedClockDuringAChangeLeavesClockAndConfiguration) {
  // Winter time in July: the change to summer time is due.
  platform.clock.refuse_sets = true;
  std::string before = platform.files.files[CONFIG];
  run("-A");
  EXPECT_EQ(platform.console.output,
            "Kronwave can't change summertime or wintertime in your time\n"
            "You must change new config for new year!\n");
  EXPECT_EQ(platform.clock.clock_date_text(), "07-14-1995");
  EXPECT_EQ(platform.clock.clock_time_text(), "12:00:00");
  EXPECT_EQ(platform.files.files[CONFIG], before);
}

// A console whose input has ended a few times before ESC comes.
class EndedInputConsole : public testing::RecordingConsole {
 public:
  Key wait_key_for(std::chrono::milliseconds) override {
    ++polls;
    if (polls <= ended_polls) return {Key::Kind::input_ended, ""};
    return {Key::Kind::key, "\x1b"};
  }
  int polls = 0;
  int ended_polls = 3;
};

TEST_F(GuardRun, EndOfInputInActiveModeIsNoKey) {
  EndedInputConsole console;
  Platform os{platform.clock, platform.system, platform.files, console, platform.run_lock};
  platform.system.tail = "-AC";
  try {
    run_guard(os);
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(console.polls, 4);
  EXPECT_EQ(console.output,
            "Press ESC to inactive.\nWavewarden is active now.\n"
            "Your time is changing from Wintertime to Summertime\nKronwave is inactive now\n");
}

}  // namespace
}  // namespace kw::guard
