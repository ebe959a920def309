// The clock chosen in an environment file: its last assignment of
// KRONWAVE_CLOCK, read as systemd's EnvironmentFile= reads the same file for
// the units, and which choices name a clock. Only the text is read: no clock
// is made, so no RTC, system clock or kernel zone is touched and no
// KRONWAVE_SYSTEM_CLOCK is needed.
#include <gtest/gtest.h>

#include <string>

#include "linux/clocks/clock.h"
#include "linux/clocks/clock_choice.h"

namespace kw {
namespace {

using namespace std::string_literals;

TEST(ClockChoice, ReadAsSystemdReadsTheEnvironmentFile) {
  struct Row {
    std::string text;
    std::string choice;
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
      // A comment after the value is part of it, and only blanks at its
      // ends go; a quoted value keeps its blanks, and what follows the
      // closing quote joins it.
      {"KRONWAVE_CLOCK=rtc # the RTC\n", "rtc # the RTC"},
      {"KRONWAVE_CLOCK=rtc\t \n", "rtc"},
      {"KRONWAVE_CLOCK=\" /a b \"\n", " /a b "},
      {"KRONWAVE_CLOCK=\"rtc\" # x\n", "rtc# x"},
      {"KRONWAVE_CLOCK='/a'b\n", "/ab"},
      {"KRONWAVE_CLOCK=a\"b\"\n", "a\"b\""},
      // Backslashes: unquoted they keep the next character and join lines;
      // in double quotes only before " \ ` $ and a line end; none in single.
      {"KRONWAVE_CLOCK=/a\\ b\\\\c\n", "/a b\\c"},
      {"KRONWAVE_CLOCK=/a\\\nb\n", "/ab"},
      {"KRONWAVE_CLOCK=\"/a\\\"\\$\\n\"\n", "/a\"$\\n"},
      {"KRONWAVE_CLOCK='/a\\b'\n", "/a\\b"},
      // Quotes span lines; a line end is a CR as well as an LF.
      {"KRONWAVE_CLOCK='/a\nb'\n", "/a\nb"},
      {"KRONWAVE_CLOCK=rtc\rKRONWAVE_CLOCK=/c\r", "/c"},
      {"KRONWAVE_CLOCK=\"/unended", "/unended"},
      {"KRONWAVE_CLOCK=\n", ""},
      // The text ends at a NUL.
      {"KRONWAVE_CLOCK=/a\0\nKRONWAVE_CLOCK=/b\n"s, "/a"},
      // A backslash ending a comment line, read alike by every version
      // where CR LF ends it; one inside a comment is no continuation.
      {"# a\\\r\nKRONWAVE_CLOCK=/c\n", "/c"},
      {"# a\\b\nKRONWAVE_CLOCK=/c\n", "/c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(clock_choice_in(row.text), row.choice);
  }
}

// Texts that systemd does not load, or that its versions read differently.
TEST(ClockChoice, ATextThatSystemdReadsOtherwiseIsRefused) {
  const std::string refused[] = {
      "# off\\\nKRONWAVE_CLOCK=rtc\n",
      "# off\\\rKRONWAVE_CLOCK=rtc\n",
      "# off\\\r",
      "KRONWAVE_CLOCK=/\xff\n",
      "KRONWAVE_CLOCK=/\xc0\xaf\n",      // an overlong "/"
      "KRONWAVE_CLOCK=/\xed\xa0\x80\n",  // a surrogate
      "KRONWAVE_CLOCK=/\xef\xbf\xbe\n",  // U+FFFE
      "OTHER\xfe=1\n",
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    EXPECT_THROW(clock_choice_in(text), EnvironmentFileRefused);
  }
  EXPECT_EQ(clock_choice_in("KRONWAVE_CLOCK=/kl\xc3\xb6k\n# \xff\n"), "/kl\xc3\xb6k");
}

TEST(ClockChoice, OnlyTheClocksForms) {
  for (const char* choice : {"", "system", "rtc", "rtc:/dev/rtc1", "/var/lib/clock", "./clock"}) {
    EXPECT_TRUE(choice_names_a_clock(choice)) << choice;
  }
  for (const char* choice : {"RTC", "rtc # comment", "clock", "../clock", "rtc:", "rtc:rtc1",
                             "rtc:./rtc", " rtc", "System", "~/clock"}) {
    EXPECT_FALSE(choice_names_a_clock(choice)) << choice;
  }
}

}  // namespace
}  // namespace kw
