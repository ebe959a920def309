#include "wavewarden/switching.h"

#include <optional>

#include "common/bootgate.h"
#include "common/calendar.h"
#include "common/clock_setting.h"
#include "common/clock_type_change.h"
#include "common/interrupted_change.h"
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
  std::unique_ptr<InputFile> output;
  bool config_changed = false;
  {
    // A failure must not leave the console writing invisibly.
    HandlerInScope writing_invisibly(state.error_path, [&state] {
      state.os.console.set_text_colour(NORMAL_COLOUR, BLACK);
      on_switch_failed(state);
    });
    console.set_text_colour(BLACK, BLACK);
    config_changed = unlocked_wait(state, [&state, &output] {
      output = state.os.system.run_command_into_scratch_file(BOOTGATE_DISABLE);
    });
    console.set_text_colour(NORMAL_COLOUR, BLACK);
  }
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
void change_clock(GuardState& state, ClockType to, std::string_view message) {
  Moment now = clock_moment(state.os.clock);
  bool forward = to == ClockType::summer;
  std::optional<Moment> moved =
      forward ? next_hour(now, true, guard_calendar) : previous_hour(now, true, guard_calendar);
  if (!moved) end_with(state, Ending::step_refused);

  // The clock has moved: its new type is recorded even when the log cannot
  // be written, or every later run would move it once more.
  bool logged = true;
  change_clock_type({state.os, state.config_dir, state.config, state.error_path},
                    {now, *moved, clock_type_in(state.config), to}, [&state, &logged, message] {
                      logged = try_log(state, message);
                      if (logged) state.os.console.print_line(message);
                    });
  if (!logged) on_log_not_written(state);
}

// Settles an interrupted change first; true when it cannot be settled: no
// change is made then, and no system clock stepped, on top of it. Found
// once a run, so active mode's passes log it once.
bool interrupted_change_stops(GuardState& state) {
  if (!state.change_unsettled) {
    state.change_unsettled = settle_interrupted_change(state.os, state.config_dir, state.config,
                                                       Program::guard) == Settlement::unsettled;
  }
  return state.change_unsettled;
}

}  // namespace

SwitchOutcome automatic_switch(GuardState& state) {
  // A failure in the switching step ends with the year rule's line.
  HandlerInScope switching(state.error_path, [&state] { on_switch_failed(state); });
  bool paused = false;
  std::optional<ClockType> recorded;
  // Decided again when another run changed the configuration while the boot
  // program was switched off: that run may have made the change already.
  for (bool decided = false; !decided;) {
    if (guard_switch_off(state.config, Program::guard)) {
      if (paused) end_bootgate_pause(state);
      if (state.active_mode) end_with(state, Ending::off_in_active_mode);
      return SwitchOutcome::guard_off;
    }
    if (!guard_switch_on(state.config, Program::guard)) end_with(state, Ending::config_unusable);
    if (interrupted_change_stops(state)) {
      if (paused) end_bootgate_pause(state);
      return SwitchOutcome::no_change;
    }

    SwitchMoment moment = present_moment(state);
    YearRule rule = find_year_rule(state);
    if (take_type_moved_elsewhere(state)) {
      end_bootgate_pause(state);
      return SwitchOutcome::no_change;
    }
    recorded = named_clock_type(state.config);
    switch (change_due(last_char(state.config.line(LINE_CLOCK_TYPE)), rule, moment)) {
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

  if (recorded == ClockType::winter) {
    change_clock(state, ClockType::summer, TO_SUMMER);
  } else {
    change_clock(state, ClockType::winter, TO_WINTER);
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
