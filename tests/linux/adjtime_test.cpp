// How the adjtime file says the system reads the RTC.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "common/error_path.h"
#include "linux/clocks/adjtime.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::CapturedStandardError;
using testing::TempDir;
using testing::write_text;

// Only an exact LOCAL on the third line gives local: lower case, a file of two lines, or LOCAL on
// the first two lines all give utc. A CR before the line end, or no line end at all, does not hide
// the word.
TEST(Adjtime, ThirdLineLocalMeansLocalAnythingElseUtc) {
  struct Row {
    const char* text;
    RtcReading reading;
  } rows[] = {
      {"0.000000 1700000000 0.000000\n1700000000\nLOCAL\n", RtcReading::local},
      {"0.0 0 0.0\r\n0\r\nLOCAL\r\n", RtcReading::local},
      {"0.0 0 0.0\n0\nLOCAL", RtcReading::local},
      {"0.0 0 0.0\n0\nUTC\n", RtcReading::utc},
      {"0.0 0 0.0\n0\nlocal\n", RtcReading::utc},
      {"0.0 0 0.0\n0\n", RtcReading::utc},
      {"LOCAL\nLOCAL\n", RtcReading::utc},
      {"", RtcReading::utc},
  };
  TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    write_text(dir / "adjtime", row.text);
    EXPECT_EQ(rtc_reading(dir / "adjtime"), row.reading);
  }
  // No file counts as UTC; it is not a failure, unlike the directory in the next test.
  EXPECT_EQ(rtc_reading(dir / "missing"), RtcReading::utc);
}

TEST(Adjtime, UnreadableFileFailsWithItsReason) {
  TempDir dir;
  // A directory cannot be read as a file even by root, whom permission bits would not stop.
  std::string directory = dir / "adjtime";
  ::mkdir(directory.c_str(), 0755);
  CapturedStandardError error(dir / "stderr");
  EXPECT_THROW(rtc_reading(directory), OperationFailed);
  EXPECT_NE(error.text().find(directory), std::string::npos);
}

TEST(Adjtime, FileIsNamedByTheEnvironment) {
  ::unsetenv("KRONWAVE_ADJTIME");
  // The variable belongs to the whole process, so it is cleared before the default is checked and
  // again at the end.
  EXPECT_EQ(adjtime_file(), "/etc/adjtime");
  ::setenv("KRONWAVE_ADJTIME", "/tmp/elsewhere", 1);
  EXPECT_EQ(adjtime_file(), "/tmp/elsewhere");
  ::unsetenv("KRONWAVE_ADJTIME");
}

}  // namespace
}  // namespace kw
