// Which clocks name a local time zone that keeps summer time itself: the
// system clock and a running clock file are read in it, a stopped clock file
// is not. Nothing here sets the system clock.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "linux/clocks/clock.h"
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

  // The zone a running clock file names when it shows 1 July of `year`.
  std::string named_in_year(const char* tz, int year) {
    use_zone(tz);
    struct tm mid_year {};
    mid_year.tm_year = year - TM_BASE_YEAR;
    mid_year.tm_mon = JULY;
    mid_year.tm_mday = 1;
    mid_year.tm_hour = NOON;
    mid_year.tm_isdst = -1;
    long long offset = static_cast<long long>(::mktime(&mid_year)) - ::time(nullptr);
    std::string line = std::to_string(offset);
    if (offset >= 0) line.insert(line.begin(), '+');
    return named_by_clock_file(tz, line);
  }

  static constexpr int TM_BASE_YEAR = 1900;
  static constexpr int JULY = 6;
  static constexpr int NOON = 12;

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
  EXPECT_EQ(named_in_year("Asia/Tokyo", 1950), "Asia/Tokyo");
}

// Summer time is an offset that changes where the summer-time flag changes,
// or that changes one way and back within the year; a single change of the
// standard offset is none. Every row is read by a running clock file in the
// middle of its year.
TEST_F(SummerTimeZone, OnlyZonesKeepingSummerTimeInTheYearAreNamed) {
  struct Row {
    const char* tz;
    int year;
    bool named;
  } rows[] = {
      {"Europe/Amsterdam", 2027, true},
      {"Australia/Sydney", 2027, true},
      // Winter time kept as a negative summer time: the flag the other way.
      {"Europe/Dublin", 2027, true},
      {"Africa/Casablanca", 2027, true},
      // Summer time ends in February, and none begins.
      {"America/Sao_Paulo", 2019, true},
      {"Europe/Moscow", 2010, true},
      // One change of the standard offset each.
      {"Europe/Moscow", 2011, false},
      {"Europe/Moscow", 2014, false},
      {"Asia/Pyongyang", 2015, false},
      {"Asia/Pyongyang", 2018, false},
      {"Asia/Tokyo", 2027, false},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 2027, true},
      // Summer time of three hours, and of one, on the first Sunday of June.
      {"XST0XDT,M6.1.0/1,M6.1.0/5", 2027, true},
      {"XST0XDT,M6.1.0/1,M6.1.0/3", 2027, true},
      {"JST-9", 2027, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(named_in_year(row.tz, row.year), row.named ? row.tz : "")
        << row.tz << " " << row.year;
  }
}

TEST_F(SummerTimeZone, SystemClockIsReadInTheZone) {
  use_zone("Europe/Amsterdam");
  EXPECT_EQ(make_clock(nullptr)->zone_keeping_summer_time(), "Europe/Amsterdam");
  use_zone("UTC0");
  EXPECT_EQ(make_clock("system")->zone_keeping_summer_time(), "");
}

}  // namespace
}  // namespace kw
