/*
 * Checks the clocks that make_clock returns and the text forms they rest on. A clock file holds
 * either an instant, at which the clock stands still, or a signed offset in seconds, with which it
 * runs beside the system time. The fixture gives a test its own path and fixes the zone, so that a
 * test writes the file, reads or sets the clock and looks at the file again. The later tests need
 * no file: they check rounding, formatting and the dates and times accepted for a setting. The
 * system clock is only made here, never set.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <climits>
#include <cstdio>

#include "common/clock_instant.h"
#include "common/clock_setting.h"
#include "common/error_path.h"
#include "linux/clocks/clock.h"
#include "linux/process/linux_platform.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

constexpr int seconds_per_day = 86400;

// Seconds of the day of an "hh:mm:ss" text.
int seconds_of(const std::string& time_text) {
  // Reads fixed positions, so both digits of each part must be there: "14:20:05" gives 50400 +
  // 1200 + 5 = 51605.
  return std::stoi(time_text.substr(0, 2)) * 3600 + std::stoi(time_text.substr(3, 2)) * 60 +
         std::stoi(time_text.substr(6, 2));
}

// The distance between two times of day, across midnight.
int time_distance(const std::string& a, const std::string& b) {
  // 23:59:59 and 00:00:00 differ by 86399 as numbers, but 86400 - 86399 = 1 second on the clock.
  int distance = std::abs(seconds_of(a) - seconds_of(b));
  return std::min(distance, seconds_per_day - distance);
}

// The shift goes in before the conversion to local time, so month and year ends carry as they do
// for a running clock with that offset.
std::string system_date_text(time_t shift) {
  time_t when = ::time(nullptr) + shift;
  struct tm local {};
  ::localtime_r(&when, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

std::string system_time_text(time_t shift) {
  time_t when = ::time(nullptr) + shift;
  struct tm local {};
  ::localtime_r(&when, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

class ClockFileTest : public ::testing::Test {
 protected:
  // UTC has no summer time, so 86400 seconds always move the local date by exactly one day. The
  // zone stays set for the process after the test.
  void SetUp() override {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }
  TempDir dir;
  // Uses dir, so it must be declared after it. The file itself is not made: a test that writes
  // nothing gets the missing-file case.
  std::string path = dir / "clock";
};

struct StoppedCase {
  const char* file;
  const char* date;
  const char* time;
};

class StoppedClockTest : public ClockFileTest, public ::testing::WithParamInterface<StoppedCase> {};

// Date and time come from two separate calls, which agree because the clock stands still.
TEST_P(StoppedClockTest, ShowsItsInstantRounded) {
  write_text(path, GetParam().file);
  auto clock = make_clock(path.c_str());
  EXPECT_EQ(clock->clock_date_text(), GetParam().date);
  EXPECT_EQ(clock->clock_time_text(), GetParam().time);
}

// Hundredths from 50 up round the second up: 01:59:59.50 shows 02:00:00. The last second of a day
// is held at 23:59:59 instead, since the date would otherwise have to change too. CR LF or a
// missing line end is accepted.
INSTANTIATE_TEST_SUITE_P(
    Forms, StoppedClockTest,
    ::testing::Values(StoppedCase{"2024-03-31 01:59:59\n", "03-31-2024", "01:59:59"},
                      StoppedCase{"2024-03-31 01:59:59.49\n", "03-31-2024", "01:59:59"},
                      StoppedCase{"2024-03-31 01:59:59.50\r\n", "03-31-2024", "02:00:00"},
                      StoppedCase{"1999-12-31 23:59:59.50\n", "12-31-1999", "23:59:59"},
                      StoppedCase{"1999-12-31 23:59:58.50\n", "12-31-1999", "23:59:59"},
                      StoppedCase{"0001-01-01 00:00:00\n", "01-01-0001", "00:00:00"},
                      StoppedCase{"9999-12-31 23:59:59.99\n", "12-31-9999", "23:59:59"},
                      StoppedCase{"2000-02-29 12:34:56.99", "02-29-2000", "12:34:57"}));

// A fraction needs two digits, an offset needs its sign, and the calendar is checked, so 29
// February 2023 fails. The last entry is well formed but too far: 253500000000 seconds are about
// 8033 years, which passes the year 9999.
TEST_F(ClockFileTest, FileThatCannotBeUnderstoodNamesTheFile) {
  for (const char* text :
       {"", "\n", "2024-13-01 00:00:00\n", "2023-02-29 10:00:00\n", "2024-01-01 24:00:00\n",
        "2024-01-01 10:00:00.5\n", "2024-1-01 10:00:00\n", "2024-01-01T10:00:00\n", "+\n", "+12a\n",
        "12\n", "yesterday\n", "-999999999999\n", "+999999999999\n", "-64000000000\n",
        "+253500000000\n"}) {
    write_text(path, text);
    try {
      make_clock(path.c_str());
      ADD_FAILURE() << "accepted: " << text;
    } catch (const PlatformError& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
    }
  }
}

// Opening a FIFO that has no writer can block, and /dev/zero never gives an end or a line end, so
// each attempt runs under a time bound. The body answers by exit status: 0 when the error names
// the file, 1 when it does not or when a clock was made.
TEST_F(ClockFileTest, ClockFileOfAnotherKindThanRegularCannotBeUnderstood) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  std::string directory = dir / "directory";
  ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
  for (const std::string& name : {path, directory, std::string("/dev/zero")}) {
    EXPECT_TRUE(testing::ends_in_time([&] {
      try {
        make_clock(name.c_str());
      } catch (const PlatformError& error) {
        ::_exit(std::string(error.what()).find(name) == std::string::npos);
      }
      ::_exit(1);
    })) << name;
  }
}

TEST_F(ClockFileTest, OnlyTheFirstLineCounts) {
  // A megabyte without a line end follows the instant and must not make the file count as damaged.
  write_text(path, "2024-03-31 01:59:59\n" + std::string(1 << 20, 'x'));
  EXPECT_EQ(make_clock(path.c_str())->clock_date_text(), "03-31-2024");
}

TEST_F(ClockFileTest, RunningClockShowsLocalTimePlusItsOffset) {
  for (long long offset : {0LL, 3600LL, -86400LL, 400LL * seconds_per_day}) {
    // A negative number brings its own sign; zero and positive ones need the "+", as a bare number
    // is refused.
    write_text(path, (offset < 0 ? "" : "+") + std::to_string(offset) + "\n");
    auto clock = make_clock(path.c_str());
    EXPECT_EQ(clock->clock_date_text(), system_date_text(static_cast<time_t>(offset)));
    // The two readings are taken one after the other, so the second may tick over between them.
    EXPECT_LE(
        time_distance(clock->clock_time_text(), system_time_text(static_cast<time_t>(offset))), 1);
  }
}

TEST_F(ClockFileTest, MissingFileIsRunningClockWithoutOffset) {
  auto clock = make_clock(path.c_str());
  EXPECT_EQ(clock->clock_date_text(), system_date_text(0));
  EXPECT_LE(time_distance(clock->clock_time_text(), system_time_text(0)), 1);
}

// The file is rewritten after the clock is made, so a clock that kept its first reading would show
// the old date.
TEST_F(ClockFileTest, ClockFileIsReadAgainAtEveryReading) {
  write_text(path, "2024-01-01 10:00:00\n");
  auto clock = make_clock(path.c_str());
  write_text(path, "2025-06-30 11:00:00\n");
  EXPECT_EQ(clock->clock_date_text(), "06-30-2025");
}

TEST_F(ClockFileTest, SettingStoppedClockKeepsItStopped) {
  write_text(path, "2024-03-31 01:59:59.75\n");
  auto clock = make_clock(path.c_str());
  // A new date keeps the time down to the hundredths as stored, .75 here, not the rounded 02:00:00
  // that the clock shows.
  set_clock_date(*clock, read_clock(*clock), "4/1/2024", ClockType::winter);
  EXPECT_EQ(read_text(path), "2024-04-01 01:59:59.75\n");
  // A new time replaces the hundredths as well: "3.4" means 03:04:00 and the fraction disappears
  // from the file. The clock is read again first, so that this reading holds the date just set.
  set_clock_time(*clock, read_clock(*clock), "3.4", ClockType::winter);
  EXPECT_EQ(read_text(path), "2024-04-01 03:04:00\n");
}

// Neither value names a real moment, 30 February and hour 25, and the failure must come before the
// file is touched.
TEST_F(ClockFileTest, RefusedSettingLeavesFileAsItWas) {
  write_text(path, "2024-03-31 01:59:59\n");
  auto clock = make_clock(path.c_str());
  EXPECT_THROW(set_clock_date(*clock, read_clock(*clock), "2-30-2024", ClockType::winter),
               OperationFailed);
  EXPECT_THROW(set_clock_time(*clock, read_clock(*clock), "25", ClockType::winter),
               OperationFailed);
  EXPECT_EQ(read_text(path), "2024-03-31 01:59:59\n");
}

TEST_F(ClockFileTest, SettingRunningClockGivesOffsetThatShowsNewInstant) {
  auto clock = make_clock(path.c_str());  // no file yet: running, offset +0
  set_clock_date(*clock, read_clock(*clock), "12-24-2031", ClockType::winter);
  set_clock_time(*clock, read_clock(*clock), "18:30", ClockType::winter);
  std::string text = read_text(path);
  EXPECT_TRUE((text[0] == '+' || text[0] == '-') && text.back() == '\n') << text;
  // Searching from index 1 skips the sign; the first character that is no digit must then be the
  // closing line end.
  EXPECT_EQ(text.find_first_not_of("0123456789", 1), text.size() - 1) << text;
  EXPECT_EQ(clock->clock_date_text(), "12-24-2031");
  EXPECT_LE(time_distance(clock->clock_time_text(), "18:30:00"), 1);
}

TEST(MakeClock, SystemClockWhenNoFileIsNamed) {
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile here.
  for (const char* choice : {static_cast<const char*>(nullptr), "", "system"}) {
    EXPECT_NE(dynamic_cast<SystemClock*>(make_clock(choice).get()), nullptr);
  }
}

// The carry runs through minutes and hours, 22:59:59.50 to 23:00:00, but stops at midnight, so the
// date text of the same instant stays right.
TEST(ClockTimeText, RoundsHundredthsIntoSecondsMinutesAndHoursButNeverIntoTheNextDay) {
  struct Case {
    ClockInstant instant;
    const char* time;
  };
  for (const Case& c : {Case{{{2024, 1, 1}, {23, 59, 59}, 50}, "23:59:59"},
                        Case{{{2024, 1, 1}, {23, 59, 59}, 99}, "23:59:59"},
                        Case{{{2024, 1, 1}, {23, 59, 58}, 50}, "23:59:59"},
                        Case{{{2024, 1, 1}, {22, 59, 59}, 50}, "23:00:00"},
                        Case{{{2024, 1, 1}, {9, 59, 59}, 99}, "10:00:00"},
                        Case{{{2024, 1, 1}, {9, 5, 59}, 50}, "09:06:00"},
                        Case{{{2024, 1, 1}, {9, 5, 8}, 49}, "09:05:08"}}) {
    EXPECT_EQ(clock_time_text_of(c.instant), c.time);
    EXPECT_EQ(clock_date_text_of(c.instant), "01-01-2024");
  }
}

TEST(ClockTexts, NumbersAsPrintfFormsThem) {
  // In printf's %04d the minus sign counts towards the width, so year -3 becomes "-003", and
  // longer years are not cut.
  for (int year : {1, 42, 999, 1995, 9999, 12345, 0, -3, -12345, INT_MAX, INT_MIN}) {
    ClockInstant at{{year, 3, 7}, {4, 0, 9}, 5};
    char expected[64];
    std::snprintf(expected, sizeof expected, "%02d-%02d-%04d", 3, 7, year);
    EXPECT_EQ(clock_date_text_of(at), expected);
    ClockFileLine line;
    line.kind = ClockFileLine::Kind::stopped;
    line.instant = at;
    std::snprintf(expected, sizeof expected, "%04d-03-07 04:00:09.05\n", year);
    EXPECT_EQ(clock_file_text(line), expected);
  }
  // Only the offset is filled in, so a new line has to start out as the running kind. LLONG_MIN
  // has no positive counterpart in long long, so simply negating it would overflow.
  for (long long offset : {0LL, 7LL, -7LL, 3600LL, -999999999999LL, LLONG_MAX, LLONG_MIN}) {
    ClockFileLine line;
    line.offset_seconds = offset;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%+lld\n", offset);
    EXPECT_EQ(clock_file_text(line), expected);
  }
}

// Two-digit years fall in the 1900s, 80 as 1980 and 99 as 1999, and the two separators may differ.
TEST(SetDateForm, AcceptsMonthDayYearForms) {
  struct Case {
    const char* text;
    CalendarDate date;
  };
  for (const Case& c : {Case{"7-4-1999", {1999, 7, 4}}, Case{"07/04/99", {1999, 7, 4}},
                        Case{"2/29-2000", {2000, 2, 29}}, Case{"1-1-80", {1980, 1, 1}},
                        Case{"1-1-1980", {1980, 1, 1}}, Case{"12-31-2099", {2099, 12, 31}},
                        Case{"2-29-2024", {2024, 2, 29}}}) {
    EXPECT_EQ(parse_set_date(c.text), c.date) << c.text;
  }
}

// Years run from 1980 to 2099, so "79" is neither 1979 nor 2079. Blanks, dots and a third month
// digit are refused.
TEST(SetDateForm, RefusesEverythingElse) {
  for (const char* text :
       {"",           "1-1",       "2-29-2023", "2-29-2100", "4-31-2000", "13-1-2000", "0-1-2000",
        "1-0-2000",   "1-32-2000", "1-1-1979",  "1-1-79",    "1-1-2100",  "1-1-200",   "1-1-02000",
        "001-1-2000", "1.1.2000",  " 1-1-2000", "1-1-2000 ", "a-1-2000",  "1--1-2000"}) {
    EXPECT_EQ(parse_set_date(text), std::nullopt) << text;
  }
}

// Parts left out are zero, and ":" and "." may be mixed.
TEST(SetTimeForm, AcceptsHoursMinutesAndSeconds) {
  struct Case {
    const char* text;
    TimeOfDay time;
  };
  for (const Case& c :
       {Case{"7", {7, 0, 0}}, Case{"0", {0, 0, 0}}, Case{"7:5", {7, 5, 0}},
        Case{"07:05:09", {7, 5, 9}}, Case{"23.59.59", {23, 59, 59}}, Case{"7.5:9", {7, 5, 9}}}) {
    EXPECT_EQ(parse_set_time(c.text), c.time) << c.text;
  }
}

// A separator must be followed by a number, and a part has at most two digits, so "7:" and "007"
// both fail.
TEST(SetTimeForm, RefusesEverythingElse) {
  for (const char* text : {"", "24", "7:60", "7:0:60", "0H", " 7", "7 ", "7:", "7::", "123",
                           "7:5:9:1", "-1", "7,5", "007"}) {
    EXPECT_EQ(parse_set_time(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace kw
