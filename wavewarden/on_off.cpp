#include "wavewarden/on_off.h"

#include "wavewarden/guard_steps.h"

namespace kw::guard {

namespace {

constexpr std::string_view NOW_OFF_LOG = "Wavewarden is now OFF";
constexpr std::string_view NOW_OFF = "Wavewarden is OFF";
constexpr std::string_view NOW_ON_LOG = "Wavewarden is now ON";
constexpr std::string_view NOW_ON = "Wavewarden is ON";

// Reading again, the version and the log switch, as both options begin.
void prepare_switch(GuardState& state) {
  reload_config(state);
  require_version(state);
  take_log_switch(state);
}

}  // namespace

void switch_off(GuardState& state) {
  prepare_switch(state);
  if (guard_switch_off(state.config, Program::guard)) {
    log_event(state, ending_text(Ending::really_off));
    end_with(state, Ending::really_off);
  }
  if (!guard_switch_on(state.config, Program::guard)) end_with(state, Ending::config_unusable);

  set_config_line(state.config, LINE_GUARD_SWITCH, GUARD_SWITCH_OFF);
  log_event(state, NOW_OFF_LOG);
  state.os.console.print_line(NOW_OFF);
  set_config_line(state.config, LINE_YEAR, state.current_year);
  set_config_line_own_value(state.config, LINE_LOG_NAME);
  save_config(state.os.files, state.config_dir, state.config);
}

void switch_on(GuardState& state) {
  prepare_switch(state);
  if (guard_switch_on(state.config, Program::guard)) {
    log_event(state, ending_text(Ending::really_on));
    end_with(state, Ending::really_on);
  }
  if (!guard_switch_off(state.config, Program::guard)) end_with(state, Ending::config_unusable);

  log_event(state, NOW_ON_LOG);
  set_config_line(state.config, LINE_GUARD_SWITCH, GUARD_SWITCH_ON);
  state.os.console.print_line(NOW_ON);
  set_config_line_own_value(state.config, LINE_LOG_NAME);
  save_config(state.os.files, state.config_dir, state.config);
}

}  // namespace kw::guard
