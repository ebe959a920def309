#include "wavewarden/switching.h"

#include <optional>

#include "common/bootgate.h"
#include "common/calendar.h"
#include "common/clock_setting.h"
#include "common/clock_step.h"
#include "common/summer_time_twice.h"
#include "common/text.h"
#include "wavewarden/guard_steps.h"
#include "wavewarden/messages.h"
#include "wavewarden/system_clock_checks.h"
#include "wavewarden/year_rule.h"

namespace kw::guard {

namespace {

constexpr std::string_view TO_SUMMER = "Your time is changing from Wintertime to Summertime";
constexpr std::string_view TO_WINTER = "Your time has changed from Summertime to Wintertime";

constexpr int NORMAL_COLOUR = 7;
constexpr int BLACK = 0;

// The date and hour that the change is decided on, from one reading: the
// date becomes today's, so the year's rule and the day agree with the hour.
SwitchMoment present_moment(GuardState& state) {
  Moment now = clock_moment(state.os.clock);
  state.today = now.date.date_text();
  return {text_value(now.date.month), text_value(now.date.day), now.date.day,
          text_value(now.time.hour)};
}

// Switches the boot program off; it stays off only when its output ends in
// a non-empty item. True when another run changed the configuration while
// the boot program ran.
bool pause_bootgate(GuardState& state) {
  Console& console = state.os.console;
  state.bootgate_disabled = true;
  // A failure must not leave the console writing invisibly.
  state.error_path = [&state] {
    state.os.console.set_text_colour(NORMAL_COLOUR, BLACK);
    on_switch_failed(state);
  };
  console.set_text_colour(BLACK, BLACK);
  std::unique_ptr<InputFile> output;
  bool config_changed = unlocked_wait(state, [&state, &output] {
    output = state.os.system.run_command_into_scratch_file(BOOTGATE_DISABLE);
  });
  console.set_text_colour(NORMAL_COLOUR, BLACK);
  state.error_path = [&state] { on_switch_failed(state); };
  if (last_scratch_item(*output).empty()) state.bootgate_disabled = false;
  return config_changed;
}

// Switches the boot program on again when this run switched it off; its
// output is let go unread.
void end_bootgate_pause(GuardState& state) {
  if (!state.bootgate_disabled) return;
  unlocked_wait(state,
                [&state] { (void)state.os.system.run_command_into_scratch_file(BOOTGATE_ENABLE); });
}

// Moves the clock one hour with every carry, logs and prints `message`, and
// records the new clock type. The whole new moment is worked out before
// anything is set, so a refused step leaves the clock as it was.
void change_clock(GuardState& state, bool forward, std::string_view message,
                  std::string_view new_type) {
  Clock& clock = state.os.clock;
  Moment now = clock_moment(clock);
  std::optional<Moment> moved =
      forward ? next_hour(now, true, guard_calendar) : previous_hour(now, true, guard_calendar);
  if (!moved) end_with(state, Ending::step_refused);

  ClockType type_before = clock_type_in(state.config);
  set_moment(clock, *moved, ClockSetting::new_clock_type,
             forward ? ClockType::summer : ClockType::winter);
  set_config_line(state.config, LINE_CLOCK_TYPE, new_type);
  // The clock has moved: its new type is recorded even when the log cannot
  // be written, or every later run would move it once more.
  bool logged = try_log(state, message);
  if (logged) state.os.console.print_line(message);
  // A rewrite that fails takes the step back.
  record_clock_step(clock, state.error_path,
                    ClockStep{now, *moved, ClockSetting::new_clock_type, type_before},
                    [&state] { save_config(state.os.files, state.config_dir, state.config); });
  if (!logged) on_log_not_written(state);
}

void change_to_summer(GuardState& state) {
  change_clock(state, true, TO_SUMMER, "S");
}

void change_to_winter(GuardState& state) {
  change_clock(state, false, TO_WINTER, "W");
}

}  // namespace

SwitchOutcome automatic_switch(GuardState& state) {
  bool paused = false;
  char clock_type = 0;
  // Decided again when another run changed the configuration while the boot
  // program was switched off: that run may have made the change already.
  for (bool decided = false; !decided;) {
    if (guard_switch_off(state.config, Program::guard)) {
      if (paused) end_bootgate_pause(state);
      if (state.active_mode) end_with(state, Ending::off_in_active_mode);
      return SwitchOutcome::guard_off;
    }
    if (!guard_switch_on(state.config, Program::guard)) end_with(state, Ending::config_unusable);

    SwitchMoment moment = present_moment(state);
    YearRule rule = find_year_rule(state);
    take_type_moved_elsewhere(state);
    clock_type = last_char(state.config.line(LINE_CLOCK_TYPE));
    switch (change_due(clock_type, rule, moment)) {
      case ChangeDecision::bad_rule:
        end_with(state, Ending::bad_year_rule);
      case ChangeDecision::unknown_clock_type:
        end_with(state, Ending::config_unusable);
      case ChangeDecision::no_change:
        step_stale_system_clock(state);
        end_bootgate_pause(state);
        return SwitchOutcome::no_change;
      case ChangeDecision::change:
        break;
    }
    if (std::optional<SwitchRefusal> refusal = switch_refusal(state.os.clock)) {
      end_with(state, refusal->ending, refusal->zone);
    }
    decided = true;
    if (!paused && upper(last_chars(state.config.line(LINE_BOOTGATE_SWITCH), 1)) == "Y") {
      paused = true;
      if (pause_bootgate(state)) {
        state.today = state.os.clock.clock_date_text();
        decided = false;
      }
    }
  }

  if (clock_type == 'W') {
    change_to_summer(state);
  } else {
    change_to_winter(state);
  }
  if (state.active_mode) {
    state.skip_control_once = true;
    return SwitchOutcome::changed_in_active_mode;
  }
  step_stale_system_clock(state);
  end_bootgate_pause(state);
  return SwitchOutcome::changed;
}

}  // namespace kw::guard
