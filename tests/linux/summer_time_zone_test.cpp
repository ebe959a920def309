// Which clocks name a local time zone that keeps summer time itself: the
// system clock and a running clock file are read in it, a stopped clock file
// is not. Nothing here sets the system clock.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "linux/clock.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::TempDir;
using testing::write_text;

class SummerTimeZone : public ::testing::Test {
 protected:
  void TearDown() override { use_zone("UTC0"); }

  static void use_zone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  }

  // The zone a clock file with this first line names under TZ=`tz`.
  std::string named_by_clock_file(const char* tz, const std::string& line) {
    use_zone(tz);
    write_text(path, line + "\n");
    return make_clock(path.c_str())->zone_keeping_summer_time();
  }

  TempDir dir;
  std::string path = dir / "clock";
};

TEST_F(SummerTimeZone, RunningClockFileNamesTheZone) {
  struct Row {
    const char* tz;
    const char* named;
  } rows[] = {
      {"Europe/Amsterdam", "Europe/Amsterdam"},
      {"Australia/Sydney", "Australia/Sydney"},
      {"America/New_York", "America/New_York"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST,M3.5.0,M10.5.0/3"},
      {"UTC0", ""},
      {"Asia/Tokyo", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(named_by_clock_file(row.tz, "+0"), row.named) << row.tz;
    EXPECT_EQ(named_by_clock_file(row.tz, "-7200"), row.named) << row.tz;
  }
}

TEST_F(SummerTimeZone, MissingClockFileIsARunningClock) {
  use_zone("Europe/Amsterdam");
  EXPECT_EQ(make_clock(path.c_str())->zone_keeping_summer_time(), "Europe/Amsterdam");
}

TEST_F(SummerTimeZone, StoppedClockFileNamesNoZone) {
  EXPECT_EQ(named_by_clock_file("Europe/Amsterdam", "1995-03-26 02:30:00"), "");
  EXPECT_EQ(named_by_clock_file("Australia/Sydney", "2027-01-15 12:00:00.50"), "");
}

// Japan kept summer time from 1948 to 1951 only: the year that counts is the
// one the running clock shows.
TEST_F(SummerTimeZone, YearOfTheRunningClockCounts) {
  use_zone("Asia/Tokyo");
  struct tm mid_1950 {};
  mid_1950.tm_year = 1950 - 1900;
  mid_1950.tm_mon = 6;
  mid_1950.tm_mday = 1;
  mid_1950.tm_isdst = -1;
  long long offset = static_cast<long long>(::mktime(&mid_1950)) - ::time(nullptr);
  EXPECT_EQ(named_by_clock_file("Asia/Tokyo", std::to_string(offset)), "Asia/Tokyo");
}

TEST_F(SummerTimeZone, SystemClockIsReadInTheZone) {
  use_zone("Europe/Amsterdam");
  EXPECT_EQ(make_clock(nullptr)->zone_keeping_summer_time(), "Europe/Amsterdam");
  use_zone("UTC0");
  EXPECT_EQ(make_clock("system")->zone_keeping_summer_time(), "");
}

}  // namespace
}  // namespace kw
