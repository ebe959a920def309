/*
 * Pins down the steps of the calendar by day, year, hour and minute, mostly as tables of a date
 * and the date that must follow. The step functions return an optional, and text_of turns an empty
 * one into "refused", so refusals stand in the tables like any other result. A step's outcome
 * depends on the leap list and the calendar passed in and on whether it may carry into the next
 * larger unit. The expected leap days follow these lists, which differ from one another and from
 * the Gregorian rule.
 */
#include "common/calendar.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

DateFields date(std::string_view text) {
  return DateFields::from_date_text(text);
}
Moment moment(std::string_view date_text, std::string_view time_text) {
  // Moment holds the time before the date, while this helper takes the date first.
  return {TimeFields::from_time_text(time_text), date(date_text)};
}
std::string text_of(const std::optional<DateFields>& d) {
  return d ? d->date_text() : "refused";
}
std::string text_of(const std::optional<Moment>& m) {
  return m ? m->date.date_text() + " " + m->time.time_text() : "refused";
}

// Fields are text and keep their width: 10 less 1 is "09", not "9". No limit applies at this
// level, as 1980 steps back to 1979.
TEST(StepField, TwoDigitsAndFourDigitYears) {
  EXPECT_EQ(step_field("08", +1), "09");
  EXPECT_EQ(step_field("09", +1), "10");
  EXPECT_EQ(step_field("10", -1), "09");
  EXPECT_EQ(step_field("22", +1), "23");
  EXPECT_EQ(step_year("1999", +1), "2000");
  EXPECT_EQ(step_year("1980", -1), "1979");
}

TEST(DisplayDate, DayFirst) {
  EXPECT_EQ(display_date(date("03-26-1995")), "26-03-1995");
}

// Years are looked up as text in a separate list for each operation. Merging the lists would
// change results: 2096 is in the day check's list but not in the forward one, so stepping on from
// 02-28-2096 gives 03-01.
TEST(LeapLists, DifferBetweenOperations) {
  EXPECT_TRUE(leap_list_day_check.contains("2100"));
  EXPECT_FALSE(leap_list_forward.contains("2096"));
  EXPECT_TRUE(leap_list_day_check.contains("2096"));
  EXPECT_TRUE(leap_list_backward.contains("1984"));
  EXPECT_FALSE(leap_list_forward.contains("1992"));
  EXPECT_FALSE(leap_list_guard.contains("2004"));
  EXPECT_TRUE(leap_list_guard.contains("2000"));
  EXPECT_FALSE(leap_list_day_check.contains("1992"));
}

// Without the carry into the year, 12-31-1995 wraps to 01-01-1995. With it, 12-31-2100 is refused,
// because the tool's years end at 2100. 02-29-1997 is accepted as a start and goes on to 03-01,
// while 06-31 is refused.
TEST(NextDay, ToolTable) {
  struct Case {
    const char* from;
    bool carry_into_year;
    const char* to;
  } cases[] = {
      {"02-28-1996", true, "02-29-1996"}, {"02-28-2092", true, "02-29-2092"},
      {"02-28-1992", true, "03-01-1992"}, {"02-28-2096", true, "03-01-2096"},
      {"02-29-1997", true, "03-01-1997"}, {"04-30-1995", true, "05-01-1995"},
      {"07-30-1995", true, "07-31-1995"}, {"07-31-1995", true, "08-01-1995"},
      {"12-31-1995", true, "01-01-1996"}, {"12-31-1995", false, "01-01-1995"},
      {"12-31-2100", true, "refused"},    {"06-31-1995", true, "refused"},
      {"09-09-1995", true, "09-10-1995"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(next_day(date(c.from), leap_list_forward, c.carry_into_year, tool_calendar)),
              c.to)
        << c.from;
  }
}

// The backward list knows 1992, so 03-01-1992 goes back to 02-29, although the forward step from
// 02-28-1992 skips that day. 01-01-1980 is refused as the first day the tool allows.
TEST(PreviousDay, ToolTable) {
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {
      {"03-01-1984", "02-29-1984"}, {"03-01-1992", "02-29-1992"}, {"03-01-1996", "02-29-1996"},
      {"03-01-1990", "02-28-1990"}, {"03-01-2100", "02-28-2100"}, {"04-01-1995", "03-31-1995"},
      {"11-01-1995", "10-31-1995"}, {"05-01-1996", "04-30-1996"}, {"01-01-1996", "12-31-1995"},
      {"01-01-1980", "refused"},    {"10-10-1995", "10-09-1995"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(previous_day(date(c.from), leap_list_backward, tool_calendar)), c.to)
        << c.from;
  }
}

// The same functions with the guard's list and calendar: 2004 has no 02-29 in either direction,
// and 01-01-1980 goes back into 1979.
TEST(GuardCalendar, KnowsOnly1996And2000AndHasNoYearLimits) {
  EXPECT_EQ(text_of(next_day(date("02-28-1996"), leap_list_guard, true, guard_calendar)),
            "02-29-1996");
  EXPECT_EQ(text_of(next_day(date("02-28-2000"), leap_list_guard, true, guard_calendar)),
            "02-29-2000");
  EXPECT_EQ(text_of(next_day(date("02-28-2004"), leap_list_guard, true, guard_calendar)),
            "03-01-2004");
  EXPECT_EQ(text_of(previous_day(date("03-01-2004"), leap_list_guard, guard_calendar)),
            "02-28-2004");
  EXPECT_EQ(text_of(previous_day(date("01-01-1980"), leap_list_guard, guard_calendar)),
            "12-31-1979");
}

// Both end years can be reached but not passed: 2099 goes to 2100 and 1981 to 1980.
TEST(YearSteps, ToolLimits) {
  EXPECT_EQ(text_of(next_year(date("06-15-2099"), tool_calendar)), "06-15-2100");
  EXPECT_EQ(text_of(next_year(date("06-15-2100"), tool_calendar)), "refused");
  EXPECT_EQ(text_of(previous_year(date("06-15-1980"), tool_calendar)), "refused");
  EXPECT_EQ(text_of(previous_year(date("06-15-1981"), tool_calendar)), "06-15-1980");
}

// The flag decides whether a step past the end changes the next larger unit. From 23:40:10 an hour
// on is 00:40:10 either way, but the date moves only with the flag set; 10:59 without it becomes
// 10:00 in the same hour. With the carry, the calendar's year limit can refuse an hour step as
// well.
TEST(HourAndMinuteSteps, CarriesAsAsked) {
  EXPECT_EQ(text_of(next_hour(moment("12-31-1995", "23:40:10"), true, tool_calendar)),
            "01-01-1996 00:40:10");
  EXPECT_EQ(text_of(next_hour(moment("12-31-1995", "23:40:10"), false, tool_calendar)),
            "12-31-1995 00:40:10");
  EXPECT_EQ(text_of(previous_hour(moment("03-01-1995", "00:15:00"), false, tool_calendar)),
            "03-01-1995 23:15:00");
  EXPECT_EQ(text_of(previous_hour(moment("01-01-1980", "00:30:00"), true, tool_calendar)),
            "refused");
  EXPECT_EQ(text_of(previous_minute(moment("03-01-1996", "00:00:30"), true, tool_calendar)),
            "02-29-1996 23:59:30");
  EXPECT_EQ(text_of(next_minute(moment("03-01-1996", "10:59:00"), false, tool_calendar)),
            "03-01-1996 10:00:00");
  EXPECT_EQ(text_of(previous_minute(moment("03-01-1996", "10:00:00"), false, tool_calendar)),
            "03-01-1996 10:59:00");
  EXPECT_EQ(text_of(next_hour(moment("03-01-1996", "09:00:00"), true, tool_calendar)),
            "03-01-1996 10:00:00");
  EXPECT_EQ(text_of(previous_hour(moment("03-01-1996", "00:20:00"), true, guard_calendar)),
            "02-29-1996 23:20:00");
}

}  // namespace
}  // namespace kw
