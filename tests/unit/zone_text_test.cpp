// Line 12's zone texts and the offsets they stand for, both ways.
#include <gtest/gtest.h>

#include "common/zone_text.h"

namespace kw {
namespace {

constexpr long HOUR = 3600;

TEST(ZoneText, OfAnOffsetReadsBackAsThatOffset) {
  struct Case {
    long seconds_east;
    const char* text;  // nullptr: no zone text holds it
  } cases[] = {
      {0, "0"},
      {HOUR, "+1"},
      {-5 * HOUR, "-5"},
      {13 * HOUR, "+13"},
      {5 * HOUR + HOUR / 2, "H+5"},
      {-(3 * HOUR + HOUR / 2), "H-3"},
      {HOUR / 2, "H+0"},
      {5 * HOUR + 45 * 60, nullptr},
      {14 * HOUR, nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> text = zone_text_of(c.seconds_east);
    EXPECT_EQ(text.value_or("none"), c.text ? c.text : "none") << c.seconds_east;
    if (!text) continue;
    std::optional<ZoneOffset> read = recorded_zone(*text);
    ASSERT_TRUE(read) << *text;
    EXPECT_EQ(read->seconds_east(), c.seconds_east) << *text;
  }
}

}  // namespace
}  // namespace kw
