// The guard's pure decisions: the switching table, the control window, the
// weekday numbers, the virus schedule and the event file name.
#include <gtest/gtest.h>

#include <vector>

#include "wavewarden/clock_control.h"
#include "wavewarden/virus.h"
#include "wavewarden/year_rule.h"
#include "wavewarden/yearly_update.h"

namespace kw::guard {
namespace {

// Spring on 26 March at 02, autumn on 24 September at 03.
const YearRule RULE_1995 = YearRule::from_year_line("1995  03    26    09     24   02 03");

SwitchMoment at(int month, int day, int hour) {
  std::string day_text = std::to_string(day);
  if (day < 10) day_text.insert(0, 1, '0');
  return {static_cast<double>(month), static_cast<double>(day), day_text,
          static_cast<double>(hour)};
}

// A year line, a clock type and a moment, and the decision they give.
struct LineRow {
  const char* line;
  char type;
  SwitchMoment moment;
  ChangeDecision expected;
};

void expect_line_decisions(const std::vector<LineRow>& rows) {
  for (const LineRow& row : rows) {
    EXPECT_EQ(change_due(row.type, YearRule::from_year_line(row.line), row.moment), row.expected)
        << row.line << " " << row.type << " " << row.moment.month << "-" << row.moment.day_text
        << " " << row.moment.hour;
  }
}

TEST(YearRule, FieldsAtTheirPositions) {
  EXPECT_EQ(RULE_1995.spring_month, "03");
  EXPECT_EQ(RULE_1995.spring_day, "26");
  EXPECT_EQ(RULE_1995.autumn_month, "09");
  EXPECT_EQ(RULE_1995.autumn_day, "24");
  EXPECT_EQ(RULE_1995.spring_hour, "02");
  EXPECT_EQ(RULE_1995.autumn_hour, "03");
  YearRule short_line = YearRule::from_year_line("1995  03");
  EXPECT_EQ(short_line.spring_day, "");
}

TEST(ChangeDue, TableForBothClockTypes) {
  using enum ChangeDecision;
  struct Row {
    char type;
    SwitchMoment moment;
    ChangeDecision expected;
  } rows[] = {
      {'W', at(3, 26, 1), no_change},
      {'W', at(3, 26, 2), change},
      {'W', at(3, 25, 23), no_change},
      {'W', at(3, 27, 0), change},
      {'W', at(2, 28, 12), no_change},
      {'W', at(6, 30, 23), change},
      {'W', at(9, 23, 12), change},
      {'W', at(9, 24, 1), change},
      {'W', at(9, 24, 2), no_change},
      {'W', at(9, 25, 0), no_change},
      {'W', at(10, 1, 0), no_change},
      {'W', at(12, 31, 23), no_change},
      {'S', at(1, 1, 0), change},
      {'S', at(3, 25, 23), change},
      {'S', at(3, 26, 1), change},
      // Summer time shows 02 while winter time is still at 01.
      {'S', at(3, 26, 2), change},
      {'S', at(3, 26, 3), no_change},
      {'S', at(3, 27, 0), no_change},
      {'S', at(7, 14, 12), no_change},
      {'S', at(9, 24, 2), no_change},
      {'S', at(9, 24, 3), change},
      {'S', at(9, 25, 0), change},
      {'S', at(11, 5, 9), change},
      {'X', at(7, 14, 12), unknown_clock_type},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(change_due(row.type, RULE_1995, row.moment), row.expected)
        << row.type << " " << row.moment.month << "-" << row.moment.day_text << " "
        << row.moment.hour;
  }
}

TEST(ChangeDue, FieldChecksAllowThirteenAndThirtyTwo) {
  using enum ChangeDecision;
  expect_line_decisions({
      {"1995  14    26    09     24   02 03", 'W', at(7, 1, 0), bad_rule},
      {"1995  14    26    09     24   02 03", 'S', at(7, 1, 0), change},
      {"1995  13    26    09     24   02 03", 'W', at(7, 1, 0), no_change},
      {"1995  03    26    14     24   02 03", 'S', at(7, 1, 0), bad_rule},
      {"1995  03    26    14     24   02 03", 'W', at(7, 1, 0), change},
      {"1995  03    33    09     24   02 03", 'W', at(3, 1, 0), bad_rule},
      {"1995  03    33    09     24   02 03", 'S', at(3, 1, 0), bad_rule},
      {"1995  03    32    09     24   02 03", 'W', at(3, 31, 0), no_change},
      {"1995  03    26    09     33   02 03", 'W', at(9, 1, 0), bad_rule},
      {"1995  03    26    09     33   02 03", 'S', at(9, 1, 0), bad_rule},
      // A field that is not a number counts as 0 and passes.
      {"1995  xx    26    09     24   02 03", 'W', at(7, 1, 0), change},
  });
}

TEST(ChangeDue, AutumnDayOfSummerClockComparesTexts) {
  // Day texts compare as texts: " 5" is below "10" as a text as well as a number,
  // but "5 " and "10" order the other way round.
  YearRule rule = RULE_1995;
  rule.autumn_day = "5 ";
  SwitchMoment tenth = at(9, 10, 12);
  EXPECT_EQ(change_due('S', rule, tenth), ChangeDecision::no_change);
  rule.autumn_day = "05";
  EXPECT_EQ(change_due('S', rule, tenth), ChangeDecision::change);
}

// Sydney 2027: winter time from 4 April 03:00 (summer time), summer time from
// 3 October 02:00 (winter time).
const YearRule SYDNEY_2027 = YearRule::from_year_line("2027  10    03    04     04   02 03");

TEST(ChangeDue, SouthernYearKeepsSummerTimeAcrossTheYearsEnds) {
  using enum ChangeDecision;
  struct Row {
    char type;
    SwitchMoment moment;
    ChangeDecision expected;
  } rows[] = {
      {'S', at(1, 1, 0), no_change},
      {'S', at(4, 3, 23), no_change},
      {'S', at(4, 4, 2), no_change},
      {'S', at(4, 4, 3), change},
      {'S', at(4, 5, 0), change},
      {'S', at(7, 14, 12), change},
      {'S', at(10, 2, 23), change},
      {'S', at(10, 3, 1), change},
      // Summer time shows 02 while winter time is still at 01.
      {'S', at(10, 3, 2), change},
      {'S', at(10, 3, 3), no_change},
      {'S', at(10, 4, 0), no_change},
      {'S', at(12, 31, 23), no_change},
      {'W', at(1, 1, 0), change},
      {'W', at(3, 31, 12), change},
      {'W', at(4, 4, 1), change},
      {'W', at(4, 4, 2), no_change},
      {'W', at(4, 5, 0), no_change},
      {'W', at(7, 14, 12), no_change},
      {'W', at(10, 3, 1), no_change},
      {'W', at(10, 3, 2), change},
      {'W', at(10, 4, 0), change},
      {'W', at(11, 30, 12), change},
      {'W', at(12, 31, 23), change},
      {'X', at(7, 14, 12), unknown_clock_type},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(change_due(row.type, SYDNEY_2027, row.moment), row.expected)
        << row.type << " " << row.moment.month << "-" << row.moment.day_text << " "
        << row.moment.hour;
  }
}

TEST(ChangeDue, WhichLinesAreSouthern) {
  using enum ChangeDecision;
  expect_line_decisions({
      // Both changes in April: winter time between the 4th and the 20th.
      {"2027  04    20    04     04   02 03", 'S', at(4, 10, 12), change},
      {"2027  04    20    04     04   02 03", 'W', at(4, 10, 12), no_change},
      {"2027  04    20    04     04   02 03", 'W', at(4, 25, 12), change},
      {"2027  04    20    04     04   02 03", 'S', at(1, 2, 12), no_change},
      // The same day for both changes reads as a northern line.
      {"2027  04    04    04     04   02 03", 'W', at(1, 2, 12), no_change},
      // A month beyond the calendar makes no southern line.
      {"2027  13    03    04     04   02 03", 'W', at(1, 2, 12), no_change},
      {"2027  10    03    00     04   02 03", 'W', at(1, 2, 12), no_change},
      // A southern line with a day beyond 32 is bad whatever the moment.
      {"2027  10    33    04     04   02 03", 'S', at(7, 14, 12), bad_rule},
      {"2027  10    03    04     33   02 03", 'W', at(12, 1, 12), bad_rule},
      {"2027  10    32    04     04   02 03", 'W', at(12, 1, 12), change},
  });
}

// Summer time ending at midnight ends at hour 24 of the day before; summer
// time beginning at midnight begins at hour 00. Beirut 2027 from 28 March
// 00 to 30 October 24, Santiago 2027 (southern) from 5 September 00 to
// 3 April 24.
TEST(ChangeDue, ChangesAtMidnight) {
  using enum ChangeDecision;
  const char* beirut = "2027  03    28    10     30   00 24";
  const char* santiago = "2027  09    05    04     03   00 24";
  expect_line_decisions({
      // Into summer time at 00 of 28 March.
      {beirut, 'W', at(3, 27, 23), no_change},
      {beirut, 'W', at(3, 28, 0), change},
      {beirut, 'S', at(3, 28, 0), change},
      {beirut, 'S', at(3, 28, 1), no_change},
      // Back to winter time at the end of 30 October.
      {beirut, 'S', at(10, 30, 23), no_change},
      {beirut, 'S', at(10, 31, 0), change},
      {beirut, 'W', at(10, 30, 22), change},
      {beirut, 'W', at(10, 30, 23), no_change},
      {beirut, 'W', at(10, 31, 0), no_change},
      // The same in a southern year.
      {santiago, 'S', at(4, 3, 23), no_change},
      {santiago, 'S', at(4, 4, 0), change},
      {santiago, 'W', at(4, 3, 22), change},
      {santiago, 'W', at(4, 3, 23), no_change},
      {santiago, 'W', at(9, 4, 23), no_change},
      {santiago, 'W', at(9, 5, 0), change},
      {santiago, 'S', at(9, 5, 0), change},
      {santiago, 'S', at(9, 5, 1), no_change},
  });
}

TEST(ControlWindow, HalfDaysRoundHalvesToEven) {
  struct Row {
    double days;
    int half;
  } rows[] = {{0, 0}, {1, 0}, {3, 2}, {5, 2}, {7, 4}, {9, 4}, {10, 5}, {21, 10}, {-4, -2}};
  for (const Row& row : rows) EXPECT_EQ(half_days(row.days), row.half) << row.days;
}

TEST(ControlWindow, Examples) {
  struct Row {
    const char* latest;
    const char* today;
    int half;
    bool within;
  } rows[] = {
      {"05-30-1995", "06-02-1995", 5, true},   {"05-30-1995", "06-04-1995", 5, true},
      {"05-30-1995", "06-05-1995", 5, false},  {"05-30-1995", "05-25-1995", 5, true},
      {"05-30-1995", "05-24-1995", 5, false},  {"05-27-1995", "06-01-1995", 5, false},
      {"03-05-1995", "02-28-1995", 5, false},  {"03-05-1995", "03-01-1995", 5, true},
      {"01-03-1996", "12-29-1995", 5, true},   {"01-03-1996", "12-28-1995", 5, false},
      {"01-03-1996", "01-08-1996", 5, true},   {"01-03-1996", "01-09-1996", 5, false},
      {"03-03-1996", "02-27-1996", 5, true},   {"03-03-1996", "02-26-1996", 5, false},
      {"03-03-1997", "02-26-1997", 5, true},   {"03-03-1997", "02-25-1997", 5, false},
      {"12-30-1995", "01-04-1996", 5, true},   {"12-30-1995", "01-05-1996", 5, false},
      {"05-30-1995", "05-30-1995", -2, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(within_control_window(row.latest, row.today, row.half), row.within)
        << row.latest << " " << row.today;
  }
}

TEST(WeekdayNumber, ZellerFromSaturday) {
  EXPECT_EQ(weekday_number(25, 12, 1995), 2);  // Monday
  EXPECT_EQ(weekday_number(6, 1, 1996), 0);    // Saturday
  EXPECT_EQ(weekday_number(26, 3, 1995), 1);   // Sunday
  EXPECT_EQ(weekday_number(29, 2, 1996), 5);   // Thursday
  EXPECT_EQ(weekday_number(1, 3, 2000), 4);    // Wednesday
  EXPECT_EQ(weekday_number(31, 12, 2099), 5);  // Thursday
}

TEST(ScanSchedule, DaysAndCount) {
  struct Row {
    const char* line;
    std::vector<int> days;
    int count;
  } rows[] = {
      {"Type Date for Virus= W1234567", {0, 1, 2, 3, 4, 5, 6}, 7},
      {"Type Date for Virus= W246", {1, 3, 5}, 3},
      {"Type Date for Virus= W1-3", {0, 2}, 2},
      {"Type Date for Virus= W1a", {0, -1}, 2},
      {"Type Date for Virus= W", {}, 0},
  };
  for (const Row& row : rows) {
    ScanSchedule schedule = read_scan_schedule(row.line);
    EXPECT_EQ(schedule.days, row.days) << row.line;
    EXPECT_EQ(schedule.count, row.count) << row.line;
  }
}

TEST(EventName, ExtensionAddedUnlessADotEndsTheName) {
  struct Row {
    const char* tail;
    const char* name;
  } rows[] = {
      {"-KRW NEW96", "NEW96.krw"},
      {"-KRW NEW96.KRW", "NEW96.KRW"},
      {"-KRW X.A", "X.A"},
      {"-KRW X.AB", "X.AB"},
      {"-KRW X.", "X."},
      {"-KRW", ".krw"},
      {"-KRW  X", " X.krw"},
      {"-KRW A.B.CDEF", "A.B.CDEF.krw"},
      {"-KRW .", "."},
  };
  for (const Row& row : rows) EXPECT_EQ(event_name(row.tail), row.name) << row.tail;
}

}  // namespace
}  // namespace kw::guard
