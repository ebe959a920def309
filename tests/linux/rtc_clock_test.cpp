// The RTC clock's choice and the system clock setup where no RTC answers:
// nothing here opens a usual device; the device is always a file of the
// test's own directory, and the system clock is a system clock file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "common/error_path.h"
#include "linux/clocks/clock.h"
#include "linux/process/linux_platform.h"
#include "linux/clocks/rtc_clock.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::CapturedStandardError;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

// This and the next text differ only in the third line, so that word alone decides between refusal
// and acceptance.
constexpr const char* LOCAL_ADJTIME = "0.0 0 0.0\n0\nLOCAL\n";
constexpr const char* UTC_ADJTIME = "0.0 0 0.0\n0\nUTC\n";

class RtcClockChoice : public ::testing::Test {
 protected:
  // The variables must be set before a test makes a clock. tzset makes the C library take up the
  // new zone at once, and TearDown ends on UTC so that later tests do not inherit Amsterdam time.
  void SetUp() override {
    ::setenv("KRONWAVE_ADJTIME", adjtime.c_str(), 1);
    ::setenv("KRONWAVE_SYSTEM_CLOCK", system_clock.c_str(), 1);
    ::setenv("TZ", "Europe/Amsterdam", 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("KRONWAVE_ADJTIME");
    ::unsetenv("KRONWAVE_SYSTEM_CLOCK");
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }

  TempDir dir;
  // Both paths are built from dir, which therefore has to be declared first.
  std::string adjtime = dir / "adjtime";
  std::string system_clock = dir / "system-clock";
};

TEST_F(RtcClockChoice, RtcReadAsUtcIsRefusedWithTheFix) {
  // The null pointer stands for a missing file, which must be refused just like one that says UTC.
  // The cast gives both elements one type, without which the list could not be deduced.
  for (const char* text : {UTC_ADJTIME, static_cast<const char*>(nullptr)}) {
    if (text != nullptr) {
      write_text(adjtime, text);
    } else {
      ::unlink(adjtime.c_str());
    }
    for (const char* choice : {"rtc", "rtc:/dev/rtc1"}) {
      SCOPED_TRACE(choice);
      try {
        make_clock(choice);
        FAIL() << "no refusal";
      } catch (const PlatformError& error) {
        std::string line = error.what();
        EXPECT_NE(line.find(adjtime), std::string::npos) << line;
        EXPECT_NE(line.find("timedatectl set-local-rtc 1"), std::string::npos) << line;
        // The message has to stay on one line while naming both the file at fault and the command
        // that puts it right.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
      }
    }
  }
  EXPECT_FALSE(testing::exists(system_clock));
}

TEST_F(RtcClockChoice, RtcKeptInLocalTimeIsTheClockOfTheDeviceNamed) {
  write_text(adjtime, LOCAL_ADJTIME);
  std::string device = dir / "not-an-rtc";
  // An ordinary empty file in place of a device: making the clock succeeds, and only reading it
  // fails.
  write_text(device, "");
  std::unique_ptr<Clock> clock = make_clock(("rtc:" + device).c_str());
  ASSERT_NE(dynamic_cast<RtcClock*>(clock.get()), nullptr);
  EXPECT_EQ(clock->zone_keeping_summer_time(), "");
  EXPECT_EQ(clock->system_clock_beside(), dynamic_cast<RtcClock*>(clock.get()));
  // Has to be in place before the read, because the reason is printed to standard error and not
  // looked for in the exception.
  CapturedStandardError error(dir / "stderr");
  EXPECT_THROW(clock->read_instant(), OperationFailed);
  EXPECT_NE(error.text().find("cannot read the RTC " + device + ": not an RTC"), std::string::npos);
  EXPECT_NE(dynamic_cast<RtcClock*>(make_clock("rtc").get()), nullptr);
}

TEST_F(RtcClockChoice, SystemClockIsTheSystemClockFileInLocalTime) {
  write_text(system_clock, "2024-07-01 12:00:00\n");
  std::unique_ptr<Clock> clock = make_clock("system");
  // Amsterdam is two hours ahead of UTC in July, so 12:00 in the file reads as 14:00.
  EXPECT_EQ(clock->read_instant(), (ClockInstant{{2024, 7, 1}, {14, 0, 0}, 0}));
  EXPECT_EQ(clock->zone_keeping_summer_time(), "Europe/Amsterdam");
  EXPECT_EQ(clock->system_clock_beside(), nullptr);
}

TEST_F(RtcClockChoice, SystemClockSettingStandsWhereNoRtcAnswers) {
  write_text(adjtime, LOCAL_ADJTIME);
  write_text(system_clock, "2024-07-01 12:00:00\nsynchronized\n");
  std::string missing = dir / "rtc9";
  std::string regular = dir / "regular";
  write_text(regular, "");
  for (const auto& [device, reason] :
       {std::pair{missing, "No such file or directory"}, std::pair{regular, "not an RTC"}}) {
    SCOPED_TRACE(device);
    // Built directly rather than through make_clock, so that the test can hand in a device of its
    // own.
    SystemClock clock(make_kernel_clock(system_clock.c_str()), RtcDevice(device));
    CapturedStandardError error(dir / "stderr");
    // The failing RTC is reported but does not throw, and the system clock is set all the same:
    // 15:30 summer time is stored as 13:30 UTC, with the other line kept.
    clock.set_instant({{2024, 7, 1}, {15, 30, 0}, 0}, ClockSetting::new_time, ClockType::summer);
    EXPECT_EQ(error.text(), std::string(program_invocation_short_name) + ": cannot set the RTC " +
                                device + ": " + reason + "\n");
    EXPECT_EQ(read_text(system_clock), "2024-07-01 13:30:00\nsynchronized\n");
    // Puts the old time back, so that the second device's round again shows a real change.
    write_text(system_clock, "2024-07-01 12:00:00\nsynchronized\n");
  }
  // The attempt to set the RTC must not have written into the ordinary file.
  EXPECT_EQ(read_text(regular), "");
}

}  // namespace
}  // namespace kw
