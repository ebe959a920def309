/*
 * Appends entries to a log on an in-memory platform and checks what the files hold afterwards,
 * mostly byte for byte, so that header, line ends and date order are all pinned. Each loop round
 * builds a new platform, since a log left by the round before would suppress the header.
 */
#include "common/log.h"

#include <gtest/gtest.h>

#include "tests/fakes/memory_platform.h"
#include "tests/unit/sample_config.h"

namespace kw {
namespace {

using testing::MemoryPlatform;

// Where entries land when the log name line stays as in the sample and the directory passed is
// /cfg/.
constexpr const char* LOG = "/cfg/Kronwave.log";

ConfigFile config_with_date_type(std::string_view value) {
  ConfigFile config = read_config_text(sample_config_text());
  set_config_line(config, LINE_DATE_TYPE, value);
  return config;
}

TEST(AppendLog, NewLogHasTheProgramsHeader) {
  for (Program program : {Program::tool, Program::guard}) {
    MemoryPlatform platform;
    ASSERT_TRUE(append_log(platform.os, config_with_date_type("2"), "/cfg/", program, "Hello"));
    std::string rule(program == Program::tool ? 67 : 66, '*');
    // The first entry of a new log puts the month first even for the guard with date type 2, which
    // puts the day first in an existing log.
    EXPECT_EQ(platform.files.files[LOG], rule + "\r\n" +
                                             "Kronwave version 1.31 New log on 03-26-1995 at "
                                             "14:20:05\r\n" +
                                             rule + "\r\n" + "03-26-1995 14:20:05 Hello\r\n");
  }
}

TEST(AppendLog, EntryDatePartPerProgramAndDateType) {
  struct Case {
    Program program;
    const char* date_type;
    const char* entry;
  } cases[] = {
      {Program::tool, "2", "03-26-1995 14:20:05 Hi\r\n"},
      {Program::guard, "1", "03-26-1995 14:20:05 Hi\r\n"},
      {Program::guard, "2", "26-03-1995 14:20:05 Hi\r\n"},
      {Program::guard, "3", " 14:20:05 Hi\r\n"},
  };
  for (const Case& c : cases) {
    MemoryPlatform platform;
    // Text already in the log means no header: the entry follows directly. Type 3 drops the date
    // but keeps the blank before the time.
    platform.files.files[LOG] = "old\r\n";
    ASSERT_TRUE(
        append_log(platform.os, config_with_date_type(c.date_type), "/cfg/", c.program, "Hi"));
    EXPECT_EQ(platform.files.files[LOG], std::string("old\r\n") + c.entry) << c.date_type;
  }
}

TEST(AppendLog, Line18NamesTheLogAndStaysAsRead) {
  MemoryPlatform platform;
  ConfigFile config = read_config_text(sample_config_text());
  config.line(LINE_LOG_NAME) = "Logsystem Name     = /other/my.log";
  ASSERT_TRUE(append_log(platform.os, config, "/cfg/", Program::tool, "x"));
  EXPECT_TRUE(platform.files.files.contains("/other/my.log"));
  EXPECT_EQ(config.line(LINE_LOG_NAME), "Logsystem Name     = /other/my.log");
}

TEST(AppendLog, UnwritableLogIsReportedAndNeverReplaced) {
  MemoryPlatform platform;
  platform.files.files[LOG] = "kept\r\n";
  platform.files.unwritable.insert(LOG);
  EXPECT_FALSE(append_log(platform.os, config_with_date_type("1"), "/cfg/", Program::guard, "x"));
  EXPECT_EQ(platform.files.files[LOG], "kept\r\n");
}

}  // namespace
}  // namespace kw
