#include "wavewarden/active_mode.h"

#include <chrono>

#include "wavewarden/clock_control.h"
#include "wavewarden/fest_days.h"
#include "wavewarden/guard_steps.h"
#include "wavewarden/switching.h"
#include "wavewarden/virus.h"

namespace kw::guard {

namespace {

constexpr char ESC = 27;
// How long the key poll waits for a key before the next pass.
constexpr std::chrono::seconds KEY_WAIT{1};

constexpr std::string_view TIME_TESTED = "Testing your time is Done.";
constexpr std::string_view ACTIVE_START_LOG = "Starting active of Kronwave.";
constexpr std::string_view ACTIVE_START_1 = "Press ESC to inactive.";
constexpr std::string_view ACTIVE_START_2 = "Wavewarden is active now.";
constexpr std::string_view ACTIVE_END_LOG = "Ending active of Kronwave";

void keep_today(GuardState& state) {
  state.today = state.os.clock.clock_date_text();
}

// The virus step as each way out of the switching step enters it.
void after_switch(GuardState& state, SwitchOutcome outcome) {
  if (outcome == SwitchOutcome::no_change && !state.active_mode) report(state, TIME_TESTED);
  if (outcome == SwitchOutcome::changed) reload_config(state);
  virus_step(state);
}

// Ends active mode on ESC; any other key, no key or the end of input lets
// the next pass start.
void poll_keyboard(GuardState& state) {
  Key key;
  unlocked_wait(state, [&state, &key] { key = state.os.console.wait_key_for(KEY_WAIT); });
  if (key.is(ESC)) {
    log_event(state, ACTIVE_END_LOG);
    end_with(state, Ending::inactive_now);
  }
}

}  // namespace

void begin_active_mode(GuardState& state) {
  log_event(state, ACTIVE_START_LOG);
  state.os.console.print_line(ACTIVE_START_1);
  state.os.console.print_line(ACTIVE_START_2);
}

void run_automatic_path(GuardState& state) {
  bool pass_start_due = true;
  for (;;) {
    // Every pass takes the date afresh, the pass after a change included.
    keep_today(state);
    if (pass_start_due) start_pass(state);
    SwitchOutcome outcome = automatic_switch(state);
    pass_start_due = outcome == SwitchOutcome::changed_in_active_mode;
    if (pass_start_due) continue;

    after_switch(state, outcome);
    if (!state.active_mode) {
      if (!state.fest_file.empty()) show_fest_events(state, state.fest_file);
      return;
    }
    poll_keyboard(state);
  }
}

void run_switching_only(GuardState& state) {
  keep_today(state);
  reload_config(state);
  require_version(state);
  take_log_switch(state);
  automatic_switch(state);
}

}  // namespace kw::guard
