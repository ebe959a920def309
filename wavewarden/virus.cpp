#include "wavewarden/virus.h"

#include <algorithm>

#include "common/calendar.h"
#include "common/text.h"
#include "wavewarden/guard_steps.h"
#include "wavewarden/messages.h"

namespace kw::guard {

namespace {

constexpr std::size_t WEEKLY_MARK_AT = 22;
constexpr std::size_t LIST_AT = 23;
constexpr char GAP = '-';
constexpr std::string_view EVERY_DAY = "D";
constexpr std::string_view EVERY_DAY_WIDENED = "W1234567";
constexpr std::string_view NO_SCANNING = "0";
constexpr std::string_view WEEKLY = "W";
constexpr double HIGHEST_FIRST_DIGIT = 8;
constexpr int DAYS_OF_A_WEEK = 7;

constexpr std::string_view ANNOUNCE_LOG = "Kronwave can run Virusscanning ";
constexpr std::string_view ANNOUNCE = "Kronwave can run Virusscanning";
constexpr std::string_view ANNOUNCE_PERIOD = "x in a ";
constexpr std::string_view PERIOD_DAY = "day";
constexpr std::string_view PERIOD_WEEK = "week";
constexpr std::string_view STARTING_SCANNER_LOG = "Starting your own virusscanner: ";
constexpr std::string_view STARTING_SCANNER = "Starting your own virusscanner...";
constexpr std::string_view SCANNER_HAS_RUN_LOG =
    "Kronwave is really running your own virusscanner.";
constexpr std::string_view SCANNER_HAS_RUN = "Kronwave has really run Virusscanner.";

std::string last_upper(std::string_view line) {
  return upper(last_chars(line, 1));
}

// The schedule "D" becomes "W1234567" in memory, so that the rewrite stores it.
void widen_every_day(GuardState& state) {
  if (last_upper(state.config.line(LINE_VIRUS_SCHEDULE)) == EVERY_DAY) {
    set_config_line(state.config, LINE_VIRUS_SCHEDULE, EVERY_DAY_WIDENED);
  }
}

void take_schedule(GuardState& state, std::string_view schedule_line) {
  ScanSchedule schedule = read_scan_schedule(schedule_line);
  state.scan_days = schedule.days;
  if (schedule.count == DAYS_OF_A_WEEK) {
    state.scan_times = 1;
    state.scan_period = PERIOD_DAY;
  } else if (upper(chars_at(schedule_line, WEEKLY_MARK_AT, 1)) == WEEKLY) {
    state.scan_times = schedule.count;
    state.scan_period = PERIOD_WEEK;
  }
}

void announce_schedule(GuardState& state) {
  std::string times =
      number_text(state.scan_times) + std::string(ANNOUNCE_PERIOD) + state.scan_period;
  report(state, std::string(ANNOUNCE_LOG) + times, std::string(ANNOUNCE) + times);
}

bool scanner_due_today(GuardState& state) {
  if (state.record_scan) return false;
  std::string today = state.os.clock.clock_date_text();
  if (today == config_value(state.config, LINE_LATEST_DATE)) return false;
  DateFields date = DateFields::from_date_text(today);
  int weekday = weekday_number(static_cast<int>(text_value(date.day)),
                               static_cast<int>(text_value(date.month)),
                               static_cast<int>(text_value(date.year)));
  return std::find(state.scan_days.begin(), state.scan_days.end(), weekday) !=
         state.scan_days.end();
}

// Records today as the scanner's day before the run lock is let go for the
// scanner, so that a run meanwhile finds the day's scan done; false when the
// record cannot be written (the scanner still runs, as it would alone).
bool record_scanner_day(GuardState& state) {
  set_config_line(state.config, LINE_LATEST_DATE, state.os.clock.clock_date_text());
  bool recorded = false;
  ignore_failure([&state, &recorded] {
    save_config(state.os.files, state.config_dir, state.config);
    recorded = true;
  });
  return recorded;
}

// Puts back the configuration as it was before the scanner's day was
// recorded, unless another run has written it since.
void take_back_scanner_day(GuardState& state, const std::string& before) {
  ignore_failure([&state, &before] {
    state.os.run_lock.take(state.config_dir);
    if (config_changed(state.os.files, state.config_dir, state.config)) return;
    state.os.files.replace_file(config_path(state.config_dir), before);
  });
}

void start_scanner(GuardState& state) {
  if (state.active_mode) state.scan_settled = false;
  std::string scanner = config_value(state.config, LINE_VIRUS_COMMAND);
  report(state, std::string(STARTING_SCANNER_LOG) + scanner, STARTING_SCANNER);
  std::string before = state.config.stored_text;
  bool recorded = record_scanner_day(state);
  // A scanner that cannot be run ends the run before the rewrite, and
  // without the day's record, so the next run tries it once more.
  HandlerInScope on_failure(state.error_path, [&state, scanner, before, recorded] {
    if (recorded) take_back_scanner_day(state, before);
    end_with(state, Ending::command_not_found, scanner);
  });
  // Read again after another run's change, the schedule is widened again.
  if (run_unlocked(state, std::string(INTERPRETER_PREFIX) + scanner)) widen_every_day(state);
}

void confirm_scanner_has_run(GuardState& state) {
  if (state.scan_settled) return;
  report(state, SCANNER_HAS_RUN_LOG, SCANNER_HAS_RUN);
  if (state.active_mode) state.scan_settled = true;
}

// Records today's date and time as the guard's last run.
void record_run(GuardState& state) {
  ClockInstant now = state.os.clock.read_instant();
  set_config_line(state.config, LINE_LATEST_DATE, clock_date_text_of(now));
  set_config_line(state.config, LINE_LATEST_TIME, clock_time_text_of(now));
  set_config_line_own_value(state.config, LINE_YEAR);
  set_config_line_own_value(state.config, LINE_LOG_NAME);
  // A rewrite that fails ends the run rather than failing again at every pass.
  HandlerInScope saving(state.error_path, [&state] { on_config_missing(state); });
  save_config(state.os.files, state.config_dir, state.config);
}

}  // namespace

ScanSchedule read_scan_schedule(std::string_view schedule_line) {
  ScanSchedule schedule;
  for (char c : chars_at(schedule_line, LIST_AT)) {
    if (c == GAP) continue;
    ++schedule.count;
    schedule.days.push_back(static_cast<int>(text_value(std::string_view(&c, 1))) - 1);
  }
  return schedule;
}

int weekday_number(int day, int month, int year) {
  if (month < 3) {
    month += 12;
    year -= 1;
  }
  return (day + (26 * (month + 1)) / 10 + (125 * year) / 100 - year / 100 + year / 400) % 7;
}

void virus_step(GuardState& state) {
  widen_every_day(state);
  const std::string& schedule_line = state.config.line(LINE_VIRUS_SCHEDULE);
  if (last_upper(schedule_line) != NO_SCANNING) {
    if (text_value(chars_at(schedule_line, LIST_AT, 1)) > HIGHEST_FIRST_DIGIT) {
      end_with(state, Ending::invalid_schedule);
    }
    take_schedule(state, schedule_line);
    if (!state.scan_settled) announce_schedule(state);
    if (scanner_due_today(state)) {
      start_scanner(state);
    } else {
      confirm_scanner_has_run(state);
    }
  }
  if (!state.scan_settled) record_run(state);
}

void virus_option(GuardState& state) {
  reload_config(state);
  state.record_scan = true;
  virus_step(state);
}

}  // namespace kw::guard
