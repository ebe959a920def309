// The file that stands in for the system clock and the kernel: line 1 read
// as UTC and written anew of the same kind, the synchronised state, and the
// kernel's zone offset recorded beside the other lines. The real system
// clock is only read here.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "linux/clocks/kernel_clock.h"
#include "linux/process/linux_platform.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

constexpr time_t NOON_31_MARCH_2024_UTC = 1711886400;

class KernelClockFileTest : public ::testing::Test {
 protected:
  KernelClockFile clock_with(const std::string& text) {
    write_text(path, text);
    return KernelClockFile(path);
  }
  TempDir dir;
  std::string path = dir / "system-clock";
};

TEST_F(KernelClockFileTest, StoppedLineIsUtcAndSetsKeepItsKindAndTheOtherLines) {
  KernelClockFile clock = clock_with("2024-03-31 12:00:00.25\nsynchronized\nnote\n");
  struct timespec now = clock.utc_now();
  EXPECT_EQ(now.tv_sec, NOON_31_MARCH_2024_UTC);
  EXPECT_EQ(now.tv_nsec, 250'000'000);
  EXPECT_TRUE(clock.synchronized());
  clock.set_utc({NOON_31_MARCH_2024_UTC + 3600, 0});
  EXPECT_EQ(read_text(path), "2024-03-31 13:00:00\nsynchronized\nnote\n");
}

TEST_F(KernelClockFileTest, RunningLineIsTheSystemClockPlusItsOffset) {
  KernelClockFile clock = clock_with("+3600\n");
  EXPECT_NEAR(static_cast<double>(clock.utc_now().tv_sec - ::time(nullptr)), 3600, 2);
  EXPECT_FALSE(clock.synchronized());
  clock.set_utc({::time(nullptr) - 7200, 0});
  std::string text = read_text(path);
  long offset = std::strtol(text.c_str(), nullptr, 10);
  EXPECT_NEAR(static_cast<double>(offset), -7200, 2);
  EXPECT_EQ(text.front(), '-');
}

// systemd-timesyncd says it by its own file and leaves the kernel's state
// unsynchronised where the RTC is local: the file that KRONWAVE_TIMESYNC
// names stands in for its file.
TEST_F(KernelClockFileTest, SynchronisedWhereTimesyncsFileExists) {
  std::string timesync = dir / "timesync";
  ::setenv("KRONWAVE_TIMESYNC", timesync.c_str(), 1);
  KernelClockFile clock = clock_with("+0\n");
  EXPECT_FALSE(clock.synchronized());
  write_text(timesync, "");
  EXPECT_TRUE(clock.synchronized());
  ::unsetenv("KRONWAVE_TIMESYNC");
  EXPECT_FALSE(clock.synchronized());
}

TEST_F(KernelClockFileTest, MissingFileIsTheSystemClockAndIsCreatedBySetting) {
  KernelClockFile clock(path);
  EXPECT_NEAR(static_cast<double>(clock.utc_now().tv_sec - ::time(nullptr)), 0, 2);
  clock.set_zone_offset(-60);
  EXPECT_EQ(read_text(path), "+0\nkernel-offset -60\n");
}

TEST_F(KernelClockFileTest, ZoneOffsetReplacesAnEarlierOne) {
  KernelClockFile clock = clock_with("-5\nkernel-offset -60\nsynchronized");
  clock.set_zone_offset(-120);
  EXPECT_EQ(read_text(path), "-5\nkernel-offset -120\nsynchronized\n");
  clock.set_zone_offset(300);
  EXPECT_EQ(read_text(path), "-5\nkernel-offset 300\nsynchronized\n");
}

// The text read is kept only while the file stays as it was: another
// program's rewrite, in place and of the same length at once, is read.
TEST_F(KernelClockFileTest, FileRewrittenMeanwhileIsReadAnew) {
  KernelClockFile clock = clock_with("2024-03-31 12:00:00\nkernel-offset -60\n");
  EXPECT_EQ(clock.zone_offset(), -60);
  for (const char* text : {"2024-03-31 12:00:00\nkernel-offset -120\n",
                           "2024-03-31 13:00:00\nkernel-offset -120\nsynchronized\n"}) {
    write_text(path, text);
    EXPECT_EQ(clock.zone_offset(), -120) << text;
  }
  EXPECT_EQ(clock.utc_now().tv_sec, NOON_31_MARCH_2024_UTC + 3600);
  EXPECT_TRUE(clock.synchronized());
}

TEST_F(KernelClockFileTest, FileThatCannotBeUnderstoodNamesItself) {
  write_text(path, "noon\n");
  try {
    KernelClockFile clock(path);
    FAIL() << "no error";
  } catch (const PlatformError& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
  }
}

TEST(UtcInstants, ClockInstantsAreUtc) {
  ClockInstant instant{{2024, 3, 31}, {12, 0, 0}, 50};
  struct timespec utc = utc_of(instant);
  EXPECT_EQ(utc.tv_sec, NOON_31_MARCH_2024_UTC);
  EXPECT_EQ(utc_instant_of(utc), instant);
}

TEST(RealKernelClock, ReadsTheSystemClock) {
  RealKernelClock clock;
  EXPECT_NEAR(static_cast<double>(clock.utc_now().tv_sec - ::time(nullptr)), 0, 2);
}

}  // namespace
}  // namespace kw
