// Damaged files that the guard reads item by item (what a crash can leave:
// megabytes without a line break, NULs, or nothing but line breaks): each
// is damaged data past its bound and ends the run as a file that cannot be
// read, having read no more than the bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wavewarden/guard_run.h"

namespace kw::guard {
namespace {

constexpr std::size_t DAMAGED_SIZE = 8 * 1024 * 1024;
constexpr std::size_t EVENT_FILE_BOUND = 64 * 1024;
constexpr std::size_t FEST_FILE_BOUND = 1024 * 1024;
constexpr std::size_t BOOTGATE_OUTPUT_BOUND = 64 * 1024;
constexpr const char* FEST_FILE = "/cfg/fest.txt";
constexpr const char* CANNOT_SWITCH =
    "Kronwave can't change summertime or wintertime in your time\n"
    "You must change new config for new year!\n";

std::vector<std::string> damaged_texts() {
  return {std::string(DAMAGED_SIZE, '\0'), std::string(DAMAGED_SIZE, 'x'),
          std::string(DAMAGED_SIZE / 2, '\r') + std::string(DAMAGED_SIZE / 2, '\n'),
          std::string(DAMAGED_SIZE, ' ')};
}

class DamagedFile : public GuardRun {
 protected:
  // The configuration's bytes read by a run: a few readings of it.
  std::size_t config_reads() { return 8 * platform.files.files[CONFIG].size(); }

  void on_a_change_day() {
    platform.clock.set_clock_date("03-26-1995");
    platform.clock.set_clock_time("02:30:00");
  }
};

TEST_F(DamagedFile, AnEventFileIsNoYearLine) {
  on_a_change_day();
  for (const std::string& damaged : damaged_texts()) {
    platform.files.files[EVENT_FILE] = damaged;
    platform.files.bytes_read = 0;
    platform.console.output.clear();
    run("-A");
    EXPECT_EQ(status, ExitStatus::failed);
    EXPECT_EQ(platform.console.output, CANNOT_SWITCH);
    EXPECT_LE(platform.files.bytes_read,
              EVENT_FILE_BOUND + platform.files.chunk_size + config_reads());
    EXPECT_EQ(platform.clock.clock_time_text(), "02:30:00");
  }
}

// Events before the damage are shown; the damage ends the run as a
// fest-day file that cannot be read does.
TEST_F(DamagedFile, AFestDayFileEndsTheEventsAsFailed) {
  ConfigFile start = config();
  set_config_line(start, LINE_FEST_FILE, FEST_FILE);
  configure(start);
  for (const std::string& damaged : damaged_texts()) {
    platform.files.files[FEST_FILE] = "Test07-14-1995 1      Today\r\n" + damaged;
    platform.files.bytes_read = 0;
    platform.console.output.clear();
    run("-FESTDAY");
    EXPECT_EQ(status, ExitStatus::failed);
    EXPECT_EQ(platform.console.output, "Today\n");
    EXPECT_LE(platform.files.bytes_read,
              FEST_FILE_BOUND + platform.files.chunk_size + config_reads());
  }
}

// Up to its bound a fest-day file is read as ever.
TEST_F(DamagedFile, AFestDayFileWithinItsBoundIsReadToItsEnd) {
  ConfigFile start = config();
  set_config_line(start, LINE_FEST_FILE, FEST_FILE);
  configure(start);
  std::string event = "Test07-14-1995 1      Today\r\n";
  std::string text = std::string(FEST_FILE_BOUND - event.size(), '\n') + event;
  platform.files.files[FEST_FILE] = text;
  run("-FESTDAY");
  EXPECT_EQ(status, ExitStatus::done);
  EXPECT_EQ(platform.console.output, "Today\n");
  platform.files.files[FEST_FILE] = "\n" + text;
  platform.console.output.clear();
  run("-FESTDAY");
  EXPECT_EQ(status, ExitStatus::failed);
  EXPECT_EQ(platform.console.output, "");
}

// The boot program's output past its bound is output that cannot be read:
// the two lines, and the clock is not moved.
TEST_F(DamagedFile, TheBootProgramsOutputEndsTheChange) {
  on_a_change_day();
  ConfigFile start = config();
  set_config_line(start, LINE_BOOTGATE_SWITCH, "BOOTGATE system    = Y");
  configure(start);
  for (const std::string& damaged : damaged_texts()) {
    platform.system.scratch_output = damaged;
    std::size_t read_before = platform.system.scratch_bytes_read();
    platform.console.output.clear();
    run("-A");
    EXPECT_EQ(status, ExitStatus::failed);
    EXPECT_EQ(platform.console.output, CANNOT_SWITCH);
    EXPECT_LE(platform.system.scratch_bytes_read() - read_before,
              BOOTGATE_OUTPUT_BOUND + platform.files.chunk_size);
    EXPECT_EQ(platform.clock.clock_time_text(), "02:30:00");
  }
}

}  // namespace
}  // namespace kw::guard
