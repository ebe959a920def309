// The year line of the event file and the decision whether the clock type
// is wrong for the present moment.
#pragma once

#include <string>
#include <string_view>

#include "wavewarden/guard_state.h"

namespace kw::guard {

// The change days and hours of one year, as two-character texts.
struct YearRule {
  std::string spring_month;
  std::string spring_day;
  std::string autumn_month;
  std::string autumn_day;
  std::string spring_hour;
  std::string autumn_hour;

  // The fields at their fixed positions of a year line.
  static YearRule from_year_line(std::string_view item);
};

// Today's month and day, the day as its text, and the present hour.
struct SwitchMoment {
  double month;
  double day;
  std::string day_text;
  double hour;
};

enum class ChangeDecision { change, no_change, bad_rule, unknown_clock_type };

// Whether a clock of type `clock_type` ("S" or "W") must be switched now. A
// year line with the spring change first keeps summer time between the two
// changes; one with the autumn change first (southern hemisphere) keeps it
// from the spring change to the year's end and from its start to the autumn
// change.
ChangeDecision change_due(char clock_type, const YearRule& rule, const SwitchMoment& moment);

// The rule of the current year from the event file; ends the run when there
// is none in place. Leaves the two-line error path of the switching in force.
YearRule find_year_rule(GuardState& state);

// Handler: the switching cannot go on.
[[noreturn]] void on_switch_failed(GuardState& state);

}  // namespace kw::guard
