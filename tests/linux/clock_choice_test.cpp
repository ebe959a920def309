// The clock chosen in an environment file: its last assignment of
// KRONWAVE_CLOCK, as the boot unit reads the same file. Only the text is read:
// no clock is made, so no RTC, system clock or kernel zone is touched and no
// KRONWAVE_SYSTEM_CLOCK is needed.
#include <gtest/gtest.h>

#include "linux/clocks/clock_choice.h"

namespace kw {
namespace {

TEST(ClockChoice, LastAssignmentOfTheEnvironmentFileCounts) {
  struct Row {
    const char* text;
    const char* choice;
  } rows[] = {
      {"KRONWAVE_CLOCK=rtc\n", "rtc"},
      {"KRONWAVE_CLOCK=rtc:/dev/rtc1", "rtc:/dev/rtc1"},
      {"  KRONWAVE_CLOCK = \"rtc\" \r\n", "rtc"},
      {"KRONWAVE_CLOCK='/var/lib/clock'\n", "/var/lib/clock"},
      {"KRONWAVE_CLOCK=rtc\nKRONWAVE_CLOCK=system\n", "system"},
      {"#KRONWAVE_CLOCK=rtc\n; KRONWAVE_CLOCK=rtc\n", ""},
      {"KRONWAVE_ZONE=Europe/Amsterdam\nKRONWAVE_CLOCKS=rtc\nXKRONWAVE_CLOCK=rtc\n", ""},
      {"KRONWAVE_CLOCK\n", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(clock_choice_in(row.text), row.choice);
  }
}

}  // namespace
}  // namespace kw
