/*
 * Opens a guard pass: it rereads the configuration, runs the tests set there and lets the pass go
 * on only if today's date is plausible beside the last recorded one. start_pass is the way in;
 * control_clock takes the recorded date, the number of days and the clock's date and has
 * within_control_window judge them. A normal return means go on, while a refusal ends the run, so
 * the caller has no result to test. The steps share the configuration in GuardState, so the reload
 * must come first.
 */
#include "wavewarden/clock_control.h"

#include <cmath>

#include "common/text.h"
#include "wavewarden/active_mode.h"
#include "wavewarden/guard_steps.h"
#include "wavewarden/messages.h"

namespace kw::guard {

namespace {

constexpr std::size_t DATE_WIDTH = 10;
constexpr std::size_t CONTROL_SWITCH_WIDTH = 2;
constexpr std::size_t CONTROL_DAYS_WIDTH = 2;
constexpr std::string_view CONTROL_ON = " Y";
constexpr std::string_view CONTROL_OFF = " N";
constexpr std::string_view NO_CONTROL_MARK = " R";
constexpr double CONTROL_DAYS_LIMIT = 22;
constexpr std::string_view LEAP_YEAR = "1996";

constexpr std::string_view FPU_DONE = "Testing your FDU is Done.";
constexpr std::string_view STARTING_DATE_CHANGER =
    "Kronwave starts uw datechanger with Wavewarden.";

// A date as (year, month, day), compared year first.
struct ControlDate {
  int year;
  int month;
  int day;
  // Compares in declaration order, so the window test depends on year, month and day staying in
  // this order.
  auto operator<=>(const ControlDate&) const = default;
};

int field_value(std::string_view date, std::size_t from, std::size_t count) {
  return static_cast<int>(text_value(chars_at(date, from, count)));
}

// Positions count from 1: "07-14-1995" gives {1995, 7, 14}.
ControlDate control_date(std::string_view date_text) {
  return {field_value(date_text, 7, 4), field_value(date_text, 1, 2), field_value(date_text, 4, 2)};
}

int month_length(int month, bool leap_february) {
  switch (month) {
    case 2:
      return leap_february ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

// Stores each constant into two single-precision variables and compares them.
bool fpu_stores_faithfully() {
  for (float constant : {0.3f, 0.7f}) {
    // volatile forces a real store and load; without it the compiler could settle the comparison
    // itself.
    volatile float first = constant;
    volatile float second = constant;
    if (first != second) return false;
  }
  return true;
}

void run_fpu_test(GuardState& state) {
  if (fpu_stores_faithfully()) {
    report(state, FPU_DONE);
    return;
  }
  report(state, ending_text(Ending::fpu_wrong));
  end_program(status_of(Ending::fpu_wrong));
}

// Runs the date changer of line 8 and ends without a rewrite: the run has
// failed, whatever the date changer does.
[[noreturn]] void on_wrong_clock(GuardState& state) {
  report(state, ending_text(Ending::time_false));
  if (!state.quiet_mode) state.os.console.print_line(STARTING_DATE_CHANGER);

  std::string date_changer = config_value(state.config, LINE_DATE_CHANGER);
  // Set before the open, so that a date changer that cannot be opened ends the run under its own
  // name.
  HandlerInScope on_failure(state.error_path, [&state, date_changer] {
    end_with(state, Ending::command_not_found, date_changer);
  });
  state.os.files.open_for_reading(date_changer);  // it must open; it is closed at once
  // The run ends after the date changer, so the lock is not taken again.
  state.os.run_lock.release();
  state.os.system.run_command(std::string(INTERPRETER_PREFIX) + date_changer);
  end_program(status_of(Ending::time_false));
}

void control_clock(GuardState& state) {
  const std::string& latest_line = state.config.line(LINE_LATEST_DATE);
  if (last_chars(latest_line, NO_CONTROL_MARK.size()) == NO_CONTROL_MARK) return;

  std::string_view latest_date = last_chars(latest_line, DATE_WIDTH);
  double control_days =
      text_value(last_chars(state.config.line(LINE_CONTROL_DAYS), CONTROL_DAYS_WIDTH));
  // Tested even when the dates are equal. It also keeps the half window to 11 days at most, so
  // either end crosses no more than one month border, all that within_control_window allows for.
  if (control_days >= CONTROL_DAYS_LIMIT) end_with(state, Ending::too_many_control_days);

  std::string today = state.os.clock.clock_date_text();
  if (today == latest_date) return;
  if (!within_control_window(latest_date, today, half_days(control_days))) on_wrong_clock(state);
}

}  // namespace

// 5 days give 2 (from 2.5) and 7 days give 4 (from 3.5).
int half_days(double control_days) {
  return static_cast<int>(std::nearbyint(control_days / 2));
}

bool within_control_window(std::string_view latest_date, std::string_view today, int half) {
  bool leap_february = last_chars(today, LEAP_YEAR.size()) == LEAP_YEAR;
  ControlDate latest = control_date(latest_date);

  // 01-05-1995 with half 10 gives day -5, which becomes 12-26-1994.
  ControlDate start = latest;
  start.day -= half;
  if (start.day < 0) {
    start.month = latest.month == 1 ? 12 : latest.month - 1;
    if (latest.month == 1) --start.year;
    start.day += month_length(start.month, leap_february);
  }

  // 12-28-1995 with half 10 gives day 38, which becomes 01-07-1996.
  ControlDate end = latest;
  end.day += half;
  int latest_length = month_length(latest.month, leap_february);
  if (end.day > latest_length + 1) {
    end.day -= latest_length;
    end.month = latest.month == 12 ? 1 : latest.month + 1;
    if (latest.month == 12) ++end.year;
  }

  ControlDate now = control_date(today);
  // Both ends of the window count as inside.
  return !(now < start || now > end);
}

void start_pass(GuardState& state) {
  reload_config(state);
  if (state.skip_control_once) {
    // The skip holds for one pass start; the next is tested in full.
    state.skip_control_once = false;
    return;
  }
  state.fest_file = config_value(state.config, LINE_FEST_FILE);
  require_version(state);
  take_log_switch(state);
  if (upper(last_chars(state.config.line(LINE_FPU_TEST), 1)) == "Y") run_fpu_test(state);
  if (state.active_mode) {
    begin_active_mode(state);
    return;
  }
  // The blank before the letter counts: "= y" passes as " Y", but "=Y" matches neither value and
  // ends the run.
  std::string control_switch =
      upper(last_chars(state.config.line(LINE_CONTROL_SWITCH), CONTROL_SWITCH_WIDTH));
  if (control_switch == CONTROL_ON) {
    control_clock(state);
  } else if (control_switch != CONTROL_OFF) {
    end_with(state, Ending::bad_control_switch);
  }
}

}  // namespace kw::guard
