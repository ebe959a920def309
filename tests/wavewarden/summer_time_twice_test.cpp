// The guard on a clock whose local time zone keeps summer time itself (the
// system clock or a running clock file): a due change is refused with one
// line and nothing is changed; a run without a change goes on as ever.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/config.h"
#include "tests/unit/sample_config.h"
#include "tests/wavewarden/guard_run.h"

namespace kw::guard {
namespace {

constexpr const char* REFUSAL =
    "The time zone Europe/Amsterdam keeps summer time itself; run with a fixed zone such as "
    "TZ=UTC0\n";

// Clock type W in July: the change to summer time is due, on a clock read in
// a zone of its own. The log is on, and the boot program is paused for a change.
class GuardInSummerTimeZone : public GuardRun {
 protected:
  GuardInSummerTimeZone() {
    ConfigFile config = read_config_text(sample_config_text());
    set_config_line(config, LINE_FEST_FILE, "");
    set_config_line(config, LINE_BOOTGATE_SWITCH, "Y");
    configure(config);
    platform.clock.summer_time_zone = "Europe/Amsterdam";
  }
};

TEST_F(GuardInSummerTimeZone, DueChangeIsRefusedAndNothingChanges) {
  struct Row {
    const char* tail;
    std::string output;
    const char* log;  // empty: no log is written
  } rows[] = {
      {"-A", REFUSAL, ""},
      {"-GA", REFUSAL, ""},
      // Active mode has logged its start before the first pass.
      {"-AC", std::string("Press ESC to inactive.\nWavewarden is active now.\n") + REFUSAL,
       "******************************************************************\r\n"
       "Kronwave version 1.31 New log on 07-14-1995 at 12:00:00\r\n"
       "******************************************************************\r\n"
       "07-14-1995 12:00:00 Starting active of Kronwave.\r\n"},
  };
  const std::map<std::string, std::string> files_before = platform.files.files;
  for (const Row& row : rows) {
    platform.files.files = files_before;
    platform.console.output.clear();
    platform.console.keys = {"\x1b"};
    run(row.tail);
    EXPECT_EQ(platform.console.output, row.output) << row.tail;
    EXPECT_EQ(platform.clock.clock_date_text() + " " + platform.clock.clock_time_text(),
              "07-14-1995 12:00:00")
        << row.tail;
    EXPECT_EQ(platform.files.files[CONFIG], files_before.at(CONFIG)) << row.tail;
    EXPECT_EQ(platform.files.files.contains("/cfg/Kronwave.log")
                  ? platform.files.files["/cfg/Kronwave.log"]
                  : "",
              row.log)
        << row.tail;
    EXPECT_TRUE(platform.system.commands_run.empty()) << row.tail;
  }
}

TEST_F(GuardInSummerTimeZone, RunWithoutAChangeGoesOn) {
  ConfigFile config = read_config_text(platform.files.files[CONFIG]);
  set_config_line(config, LINE_CLOCK_TYPE, "S");
  platform.files.files[CONFIG] = config_text(config);
  run("-A");
  EXPECT_EQ(platform.console.output.find("keeps summer time"), std::string::npos);
  EXPECT_EQ(config_value(read_config_text(platform.files.files[CONFIG]), LINE_LATEST_DATE),
            "07-14-1995");
}

TEST_F(GuardInSummerTimeZone, FixedZoneChanges) {
  platform.clock.summer_time_zone = "";
  ConfigFile config = read_config_text(platform.files.files[CONFIG]);
  set_config_line(config, LINE_BOOTGATE_SWITCH, "N");
  platform.files.files[CONFIG] = config_text(config);
  run("-A");
  EXPECT_EQ(platform.clock.clock_time_text(), "13:00:00");
  EXPECT_EQ(config_value(read_config_text(platform.files.files[CONFIG]), LINE_CLOCK_TYPE), "S");
}

}  // namespace
}  // namespace kw::guard
