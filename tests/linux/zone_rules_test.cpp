// The zone's rules read from its own data agree with the C library's
// conversions: at every hour of a year, and in the order of its changes.
#include "linux/clocks/zone_rules.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "linux/clocks/zone_year.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

constexpr time_t HOUR = 60 * 60;

// The zone is state of the whole process, held in TZ and TZDIR, so a test picks its own with
// use_zone and TearDown puts back UTC0 for the next one.
class ZoneRulesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ::unsetenv("TZDIR");
    use_zone("UTC0");
  }
  static void use_zone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // The C library's states at every whole hour of the UTC year, one entry
  // per change.
  static std::vector<ZoneState> library_states(int year, time_t& from, time_t& to) {
    // Both bounds are handed back so that the caller walks the same half-open range, with the next
    // year's first second left out.
    from = utc_year_start(year);
    to = utc_year_start(year + 1);
    std::vector<ZoneState> states;
    for (time_t at = from; at < to; at += HOUR) {
      struct tm local {};
      EXPECT_NE(::localtime_r(&at, &local), nullptr);
      ZoneState state{local.tm_gmtoff, local.tm_isdst > 0};
      // Only the previous entry is compared, so a state that returns is listed again: Amsterdam in
      // 2024 gives 3600 winter, 7200 summer, 3600 winter.
      if (states.empty() || states.back() != state) states.push_back(state);
    }
    return states;
  }
};

TEST_F(ZoneRulesTest, AgreesWithTheLibraryAtEveryHour) {
  // POSIX offsets count westwards, so "<+0330>-3:30" is 12600 seconds east. The XST0XDT rule keeps
  // summer time from 01:00 to 02:00 UTC on one day, which a single hourly sample sees.
  const char* zones[] = {
      "Europe/Amsterdam",
      "Europe/London",
      "Europe/Dublin",
      "Europe/Moscow",
      "Asia/Pyongyang",
      "Africa/Casablanca",
      "America/Sao_Paulo",
      "America/New_York",
      "Australia/Sydney",
      "Australia/Lord_Howe",
      "Pacific/Auckland",
      "Asia/Tokyo",
      "Europe/Istanbul",
      "Asia/Kolkata",
      "Etc/UTC",
      ":Europe/Berlin",
      "/usr/share/zoneinfo/America/Chicago",
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "AEST-10AEDT,M10.1.0,M4.1.0/3",
      "<+0330>-3:30",
      "XST0XDT,M6.1.0/1,M6.1.0/3",
      "EST5EDT4,J60/0,300/25",
      "JST-9",
      "UTC0",
      "",
      "nonsense",
  };
  const int years[] = {1950, 1975, 1996, 2011, 2014, 2015, 2016, 2024, 2027, 2040};
  for (const char* zone : zones) {
    use_zone(zone);
    ZoneRules rules = ZoneRules::of_local_zone();
    for (int year : years) {
      SCOPED_TRACE(std::string(zone) + " " + std::to_string(year));
      time_t from = 0;
      time_t to = 0;
      std::vector<ZoneState> expected = library_states(year, from, to);
      for (time_t at = from; at < to; at += HOUR) {
        struct tm local {};
        ::localtime_r(&at, &local);
        ZoneState state = rules.state_at(at);
        // ASSERT ends the whole test at the first wrong hour, which keeps one bad rule from
        // printing thousands of failures.
        ASSERT_EQ(state.offset_seconds, local.tm_gmtoff) << at;
        ASSERT_EQ(state.summer_flag, local.tm_isdst > 0) << at;
      }
      EXPECT_EQ(rules.states_between(from, to), expected);
    }
  }
}

TEST_F(ZoneRulesTest, ZoneDirectoryComesFromTzdir) {
  testing::TempDir dir;
  std::string bytes = testing::read_text("/usr/share/zoneinfo/Asia/Tokyo");
  // No zone of the standard directory has this name, so nine hours can only come from the copied
  // Tokyo data.
  testing::write_text(dir / "Here", bytes);
  ::setenv("TZDIR", dir.path().c_str(), 1);
  use_zone("Here");
  EXPECT_EQ(ZoneRules::of_local_zone().state_at(0).offset_seconds, 9 * HOUR);
}

TEST_F(ZoneRulesTest, ZoneYearFollowsAChangeOfTz) {
  use_zone("Europe/Amsterdam");
  EXPECT_TRUE(zone_year(2024).keeps_summer_time);
  use_zone("Asia/Tokyo");
  // Asking for the same year again shows that an answer for 2024 does not outlive its zone.
  EXPECT_FALSE(zone_year(2024).keeps_summer_time);
  EXPECT_EQ(zone_year(2024).offsets, (ZoneOffsets{9 * HOUR, 10 * HOUR}));
}

TEST_F(ZoneRulesTest, LocalYearCountsFromLocalMidnight) {
  use_zone("Pacific/Auckland");
  // Auckland is 13 hours ahead in January, so its 2025 begins at 11:00 UTC on 31 December 2024.
  // Both instants below lie in UTC 2024, and only local time tells them apart.
  time_t new_year_in_auckland = utc_year_start(2025) - 13 * HOUR;
  EXPECT_EQ(local_year_at(new_year_in_auckland), 2025);
  EXPECT_EQ(local_year_at(new_year_in_auckland - 1), 2024);
}

}  // namespace
}  // namespace kw
