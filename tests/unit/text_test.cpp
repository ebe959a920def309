/*
 * Pins the text helpers at their limits, where a position outside the text gives an empty result
 * instead of an error.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Reading stops at the first character that does not fit, so "3.5x" gives 3.5. Without a number at
// the start the result is 0, the same as for a written zero.
TEST(TextValue, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12},    {"  7", 7}, {"+1", 1},  {"-13", -13}, {"H+1", 0},  {"", 0},
      {"3.5x", 3.5}, {"09", 9},  {"1 2", 1}, {"-", 0},     {" -4", -4}, {"1.31", 1.31},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(text_value(c.text), c.value) << c.text;
}

TEST(NumberText, BlankBeforeNonNegativeMinusBeforeNegative) {
  EXPECT_EQ(number_text(5), " 5");
  EXPECT_EQ(number_text(0), " 0");
  EXPECT_EQ(number_text(-3), "-3");
  EXPECT_EQ(number_text(1995), " 1995");
  EXPECT_EQ(number_text(2.5), " 2.5");
}

TEST(TextPositions, CountFromOneAndStopAtTheEnd) {
  EXPECT_EQ(last_chars("Wavewarden (OFF/ON)= OFF", 3), "OFF");
  EXPECT_EQ(last_chars("ON", 3), "ON");
  EXPECT_EQ(chars_at("03-26-1995", 4, 2), "26");
  EXPECT_EQ(chars_at("abc", 5), "");
  EXPECT_EQ(char_at("abc", 0), '\0');
  EXPECT_EQ(upper("on/off ä1"), "ON/OFF ä1");
}

}  // namespace
}  // namespace kw
