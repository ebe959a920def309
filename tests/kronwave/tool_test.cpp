// The tool's logic on the in-memory platform: the field test, and the ends
// that a real clock file cannot bring about.
#include <gtest/gtest.h>

#include "common/config.h"
#include "kronwave/dispatch.h"
#include "common/interrupted_change.h"
#include "kronwave/fields.h"
#include "kronwave/startup.h"
#include "tests/fakes/memory_platform.h"
#include "tests/unit/sample_config.h"
#include "tests/unit/usage_words.h"

namespace kw::tool {
namespace {

TEST(CheckField, PutsAZeroInFrontAndComparesAsText) {
  struct Case {
    const char* field;
    const char* limit;
    const char* result;  // "refused" when the field does not pass
  } cases[] = {
      {"07", "24", "07"},      {" 7", "24", "07"},      {"00", "24", "00"},
      {"23", "24", "23"},      {"24", "24", "refused"}, {"H7", "24", "refused"},
      {"/H", "24", "0H"},      {"1A", "24", "1A"},      {" A", "60", "0A"},
      {"59", "60", "59"},      {"60", "60", "refused"}, {"31", "32", "31"},
      {"32", "32", "refused"}, {" 2", "13", "02"},      {"12", "13", "12"},
      {"13", "13", "refused"}, {"09", "10", "09"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> checked = check_field(c.field, c.limit);
    EXPECT_EQ(checked.value_or("refused"), c.result) << '"' << c.field << "\" limit " << c.limit;
  }
}

constexpr const char* CONFIG_PATH = "/cfg/Kronwave.cfg";

// One run of the tool with the sample configuration, guard OFF and type S.
struct ToolRun : ::testing::Test {
  testing::MemoryPlatform platform{"03-26-1995", "14:20:05"};

  void SetUp() override {
    ConfigFile config = read_config_text(sample_config_text());
    set_config_line(config, LINE_CLOCK_TYPE, "S");
    set_config_line(config, LINE_GUARD_SWITCH, "OFF");
    set_config_line(config, LINE_LOG_SWITCH, "N");
    platform.files.files[CONFIG_PATH] = config_text(config);
    platform.system.environment = {"KRONWAVE=/cfg/"};
  }

  void run(const char* tail) {
    platform.system.tail = tail;
    EXPECT_THROW(run_tool(platform.os), ProgramEnd);
  }
};

TEST_F(ToolRun, WinterChangeThatCannotSetTheClockEndsThroughFinish) {
  std::string config_before = platform.files.files[CONFIG_PATH];
  platform.clock.refuse_sets = true;
  run("-W");
  EXPECT_EQ(platform.console.output,
            "\nDate      : 26-03-1995 (OLD)\nSummertime: 14:20:05\nKronwave.cfg is not found\n");
  EXPECT_EQ(platform.clock.clock_time_text(), "14:20:05");
  EXPECT_EQ(platform.files.files[CONFIG_PATH], config_before);
}

TEST_F(ToolRun, WinterChangeThatCannotWriteTheConfigurationEndsThroughFinish) {
  std::string config_before = platform.files.files[CONFIG_PATH];
  platform.files.unwritable.insert(CONFIG_PATH);
  run("-W");
  EXPECT_EQ(platform.console.output,
            "\nDate      : 26-03-1995 (OLD)\nSummertime: 14:20:05\n"
            "Date      : 26-03-1995 (NEW)\nWintertime: 13:20:05\nKronwave.cfg is not found\n");
  EXPECT_EQ(platform.files.files[CONFIG_PATH], config_before);
}

TEST_F(ToolRun, ZoneChangeThatCannotWriteTheConfigurationEndsWithTheDataMessage) {
  platform.files.unwritable.insert(CONFIG_PATH);
  run("/Z+2");
  EXPECT_EQ(platform.console.output,
            "OLD Date: 03-26-1995\nOLD Time: 14:20:05 (+1)\n"
            "New Date: 03-26-1995\nNew Time: 15:20:05 (+2)\nERROR: Error Data in Kronwave.cfg\n");
}

TEST_F(ToolRun, StepWhoseRecordCannotBeWrittenIsTakenBack) {
  struct Row {
    const char* tail;
    const char* clock_type;
    const char* last_line;
  } rows[] = {
      {"-S", "W", "Kronwave.cfg is not found\n"},
      {"-W", "S", "Kronwave.cfg is not found\n"},
      {"/Z+2", "S", "ERROR: Error Data in Kronwave.cfg\n"},
      {"/ZH-5", "W", "ERROR: Error Data in Kronwave.cfg\n"},
  };
  for (const Row& row : rows) {
    ConfigFile config = read_config_text(platform.files.files[CONFIG_PATH]);
    set_config_line(config, LINE_CLOCK_TYPE, row.clock_type);
    platform.files.files[CONFIG_PATH] = config_text(config);
    std::string config_before = platform.files.files[CONFIG_PATH];
    platform.files.unwritable.insert(CONFIG_PATH);
    platform.console.output.clear();
    // Twice: a second run starts from the same clock and ends the same way.
    for (int round = 0; round < 2; ++round) {
      run(row.tail);
      EXPECT_TRUE(platform.console.output.ends_with(row.last_line)) << row.tail;
      EXPECT_EQ(platform.clock.clock_date_text(), "03-26-1995") << row.tail;
      EXPECT_EQ(platform.clock.clock_time_text(), "14:20:05") << row.tail;
      EXPECT_EQ(platform.files.files[CONFIG_PATH], config_before) << row.tail;
    }
    platform.files.unwritable.clear();
  }
}

// Whole groups over and over, megabytes of them: damaged data, found after
// the bound at most.
TEST_F(ToolRun, AHugeConfigurationIsDamagedDataReadOnlyUpToTheBound) {
  platform.files.files[CONFIG_PATH] = huge_config(platform.files.files[CONFIG_PATH]);
  run("-I");
  EXPECT_EQ(platform.console.output, "ERROR: Error Data in Kronwave.cfg\n");
  EXPECT_LE(platform.files.bytes_read, CONFIG_MOST_BYTES + platform.files.chunk_size);
}

TEST_F(ToolRun, HoldsTheRunLockFromTheFirstReadToTheEndExceptWhileItWaits) {
  // No wait: taken once, before the configuration is read, and held.
  platform.files.on_open = [this](std::string_view name) {
    EXPECT_TRUE(name != CONFIG_PATH || platform.run_lock.held);
  };
  run("-I");
  EXPECT_EQ(platform.run_lock.events, std::vector<std::string>{"take /cfg/Kronwave.lck"});
  EXPECT_TRUE(platform.run_lock.held);

  // A key wait lets other runs in and takes the lock again after.
  platform.run_lock.events.clear();
  platform.console.keys = {"\r"};
  run("/T1 21:20");
  EXPECT_EQ(platform.run_lock.events, (std::vector<std::string>{"take /cfg/Kronwave.lck", "release",
                                                                "take /cfg/Kronwave.lck"}));
  EXPECT_TRUE(platform.run_lock.held);
}

TEST_F(ToolRun, ConfigurationChangedWhileTheBootProgramRanIsReadAgain) {
  ConfigFile config = read_config_text(platform.files.files[CONFIG_PATH]);
  set_config_line(config, LINE_CLOCK_TYPE, "W");
  set_config_line(config, LINE_BOOTGATE_SWITCH, "Y");
  platform.files.files[CONFIG_PATH] = config_text(config);
  // Meanwhile another run records summer time.
  platform.run_lock.while_released = [this] {
    ConfigFile other = read_config_text(platform.files.files[CONFIG_PATH]);
    set_config_line(other, LINE_CLOCK_TYPE, "S");
    platform.files.files[CONFIG_PATH] = config_text(other);
  };
  run("-S");
  EXPECT_EQ(platform.console.output, "This Time is Summertime\n");
  EXPECT_EQ(platform.clock.clock_time_text(), "14:20:05");
}

TEST_F(ToolRun, RestartAfterAnotherRunSteppedTheClockKeepsThatStep) {
  // While /R0 waits for ENTER, another run moves the clock to winter time.
  platform.run_lock.while_released = [this] {
    ConfigFile other = read_config_text(platform.files.files[CONFIG_PATH]);
    set_config_line(other, LINE_CLOCK_TYPE, "W");
    platform.files.files[CONFIG_PATH] = config_text(other);
    platform.clock.stand_at("03-26-1995", "13:20:40");
  };
  platform.console.keys = {"\r"};
  run("/R0");
  EXPECT_EQ(platform.clock.clock_time_text(), "13:20:00");
}

TEST_F(ToolRun, RestartWithNoOtherRunKeepsTheHourAndMinuteAsRead) {
  platform.run_lock.while_released = [this] { platform.clock.stand_at("03-26-1995", "14:21:10"); };
  platform.console.keys = {"\r"};
  run("/R2");
  EXPECT_EQ(platform.clock.clock_time_text(), "14:20:30");
}

// A clock whose first reading is the last hundredth of 28 March 1995 and
// every later one the first instant of the 29th, until it is set.
class MidnightClock : public testing::FakeClock {
 public:
  MidnightClock() : FakeClock("03-29-1995", "00:00:00") {}
  ClockInstant read_instant() override {
    if (readings++ == 0 && sets == 0) return {{1995, 3, 28}, {23, 59, 59}, 99};
    return FakeClock::read_instant();
  }
  int readings = 0;
};

TEST_F(ToolRun, ACommandAtMidnightWorksFromOneReadingAndSetsTheClockOnce) {
  struct Case {
    const char* tail;
    const char* date;  // what the clock shows after the command
    const char* time;
  } cases[] = {
      {"-W", "03-28-1995", "22:59:59"},    {"/H+", "03-28-1995", "00:59:59"},
      {"/H 07", "03-28-1995", "07:59:59"}, {"/D+", "03-29-1995", "23:59:59"},
      {"/Z+2", "03-29-1995", "00:59:59"},  {"/RA", "01-01-1994", "00:00:00"},
  };
  for (const Case& c : cases) {
    MidnightClock clock;
    platform.console.keys = {"Y"};
    Platform os{clock, platform.system, platform.files, platform.console, platform.run_lock};
    platform.system.tail = c.tail;
    SetUp();
    EXPECT_THROW(run_tool(os), ProgramEnd);
    EXPECT_EQ(clock.clock_date_text(), c.date) << c.tail;
    EXPECT_EQ(clock.clock_time_text(), c.time) << c.tail;
    EXPECT_EQ(clock.sets, 1) << c.tail;
  }
}

TEST_F(ToolRun, SummerChangeSetsTheClockAsANewClockType) {
  ConfigFile config = read_config_text(platform.files.files[CONFIG_PATH]);
  set_config_line(config, LINE_CLOCK_TYPE, "W");
  platform.files.files[CONFIG_PATH] = config_text(config);
  run("-S");
  EXPECT_EQ(platform.clock.sets, 1);
  EXPECT_EQ(platform.clock.last_setting, ClockSetting::new_clock_type);
  EXPECT_EQ(platform.clock.last_type, ClockType::summer);
  run("/H 10");
  EXPECT_EQ(platform.clock.last_setting, ClockSetting::new_time);
  EXPECT_EQ(platform.clock.last_type, ClockType::summer);
}

// --help names every command word, so that the usage cannot drift from the
// table; it reads no configuration.
TEST(ToolUsage, NamesEveryCommandWord) {
  testing::MemoryPlatform platform{"03-26-1995", "14:20:05"};
  platform.system.arguments = {"--help"};
  EXPECT_THROW(run_tool(platform.os), ProgramEnd);
  EXPECT_TRUE(platform.console.output.starts_with("Usage: kronwave ")) << platform.console.output;
  EXPECT_EQ(testing::words_missing_from(platform.console.output, command_words()),
            std::vector<std::string_view>{});
}

// An interrupted change that the clock cannot settle (a record from another
// boot, the clock showing neither reading): -S and -W change nothing.
TEST_F(ToolRun, AnUnsettledChangeRefusesTheNextChange) {
  platform.files.files["/cfg/Kronwave.chg"] = change_record_text(
      {ClockType::summer,
       ClockType::winter,
       {TimeFields::from_time_text("12:00:00"), DateFields::from_date_text("03-20-1995")},
       {TimeFields::from_time_text("11:00:00"), DateFields::from_date_text("03-20-1995")},
       MachineMoment{"another boot", 0, 0}});
  std::string config_before = platform.files.files[CONFIG_PATH];
  run("-W");
  EXPECT_EQ(platform.console.output,
            "An interrupted change of clock type is not settled; kronwave-status tells how to "
            "settle it\n");
  EXPECT_EQ(platform.clock.sets, 0);
  EXPECT_EQ(platform.files.files[CONFIG_PATH], config_before);
}

}  // namespace
}  // namespace kw::tool
