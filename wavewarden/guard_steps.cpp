/*
 * Gives the options one way to read the configuration again, wait without the run lock, write the
 * log and end the run. The steps work on the GuardState passed in: a reading replaces
 * state.config, and log_enabled decides whether entries are written. A failed reading, version
 * test or log event leads to end_with, which prints the ending before the program stops with its
 * status, while try_log hands the failure back to its caller.
 */
#include "wavewarden/guard_steps.h"

#include "common/log.h"
#include "common/text.h"

namespace kw::guard {

void on_config_missing(GuardState& state) {
  end_with(state, Ending::config_not_found);
}

void reload_config(GuardState& state) {
  HandlerInScope reading(state.error_path, [&state] { on_config_missing(state); });
  state.config = state.config_reader.load(state.os.files, state.config_dir, state.config);
}

bool unlocked_wait(GuardState& state, const std::function<void()>& wait) {
  if (!wait_unlocked(state.os, state.config_dir, state.config, wait)) return false;
  reload_config(state);
  return true;
}

bool run_unlocked(GuardState& state, std::string_view line) {
  return unlocked_wait(state, [&state, line] { state.os.system.run_command(line); });
}

void require_version(GuardState& state) {
  if (config_value(state.config, LINE_VERSION) != CONFIG_VERSION)
    end_with(state, Ending::guard_version_wrong);
}

void take_log_switch(GuardState& state) {
  std::string log_switch = upper(config_value(state.config, LINE_LOG_SWITCH));
  if (log_switch == "Y") {
    state.log_enabled = true;
  } else if (log_switch != "N") {
    end_with(state, Ending::config_unusable);
  }
}

bool try_log(GuardState& state, std::string_view message) {
  // With the log off this is true without writing, so false means only a failed entry.
  return !state.log_enabled ||
         append_log(state.os, state.config, state.config_dir, Program::guard, message);
}

void log_event(GuardState& state, std::string_view message) {
  if (!try_log(state, message)) on_log_not_written(state);
}

void on_log_not_written(GuardState& state) {
  end_with(state, Ending::log_not_written);
}

void report(GuardState& state, std::string_view message) {
  report(state, message, message);
}

void report(GuardState& state, std::string_view log_text, std::string_view console_text) {
  // Logged first: an entry that cannot be written ends the run before the message reaches the
  // console.
  log_event(state, log_text);
  if (!state.quiet_mode) state.os.console.print_line(console_text);
}

void end_with(GuardState& state, Ending ending, std::string_view name) {
  print_ending(state.os.console, ending, name);
  end_program(status_of(ending));
}

}  // namespace kw::guard
