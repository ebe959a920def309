// The zone's lower and higher offsets of a year, through the C library.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "linux/clocks/zone_offsets.h"

namespace kw {
namespace {

constexpr long HOUR = 3600;

TEST(ZoneOffsets, LowerIsWinterHigherIsSummer) {
  struct Row {
    const char* tz;
    int year;
    ZoneOffsets offsets;
  } rows[] = {
      {"Europe/Amsterdam", 2024, {1 * HOUR, 2 * HOUR}},
      {"Europe/London", 2025, {0, 1 * HOUR}},
      {"America/New_York", 2024, {-5 * HOUR, -4 * HOUR}},
      {"Australia/Sydney", 2024, {10 * HOUR, 11 * HOUR}},
      {"Pacific/Auckland", 2026, {12 * HOUR, 13 * HOUR}},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, {1 * HOUR, 2 * HOUR}},
      // No summer time: the higher offset is an hour above the only one.
      {"Asia/Tokyo", 2024, {9 * HOUR, 10 * HOUR}},
      {"UTC0", 2024, {0, 1 * HOUR}},
      // Summer time kept all year from 2016 on.
      {"Europe/Istanbul", 2015, {2 * HOUR, 3 * HOUR}},
      {"Europe/Istanbul", 2017, {3 * HOUR, 4 * HOUR}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.tz) + " " + std::to_string(row.year));
    ::setenv("TZ", row.tz, 1);
    ::tzset();
    EXPECT_EQ(zone_offsets_in(row.year), row.offsets);
  }
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
}

}  // namespace
}  // namespace kw
