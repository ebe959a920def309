#include "kronwave/startup.h"

#include <memory>

#include "common/bootgate.h"
#include "common/clock_setting.h"
#include "common/log.h"
#include "common/standard_options.h"
#include "common/text.h"
#include "kronwave/commands.h"
#include "kronwave/dispatch.h"

namespace kw::tool {

namespace {

constexpr std::string_view PROGRAM_NAME = "kronwave";

// Opens, reads and tests the configuration; a failing step ends the tool.
void read_and_test_config(ToolState& state) {
  std::unique_ptr<InputFile> file;
  {
    HandlerInScope opening(state.error_path, [&state] { on_config_missing(state); });
    file = state.os.files.open_for_reading(config_path(state.config_dir));
  }
  HandlerInScope reading(state.error_path, [&state] { on_config_damaged(state); });
  state.config = read_config(*file);
  file.reset();

  if (check_config_columns(state.config, Program::tool).fatal) {
    finish(state, Ending::tool_columns_wrong);
  }
}

// Switches the boot program off; any output it gives ends the tool.
// A configuration that another run changed meanwhile is read and tested again.
void disable_bootgate(ToolState& state) {
  std::unique_ptr<InputFile> output;
  if (unlocked_wait(state, [&state, &output] {
        output = state.os.system.run_command_into_scratch_file(BOOTGATE_DISABLE);
      })) {
    read_and_test_config(state);
  }
  if (!last_scratch_item(*output).empty()) finish(state, Ending::config_damaged);
}

void start_up(ToolState& state) {
  state.config_dir = find_config_dir(state.os.system);
  state.os.run_lock.take(state.config_dir);
  // A command's failure that no step of its own handles ends the tool as a
  // damaged configuration does.
  HandlerInScope run_handler(state.error_path, [&state] { on_config_damaged(state); });
  read_and_test_config(state);
  if (upper(last_chars(state.config.line(LINE_BOOTGATE_SWITCH), 1)) == "Y") {
    disable_bootgate(state);
  }
  if (config_value(state.config, LINE_VERSION) != CONFIG_VERSION) {
    finish(state, Ending::tool_version_wrong);
  }
  note_recorded_clock_type(state.os.clock, state.config);
  state.log_enabled = upper(config_value(state.config, LINE_LOG_SWITCH)) == "Y";

  state.tail = state.os.system.command_tail();
  dispatch_command(state);
}

}  // namespace

void run_tool(Platform& os) {
  ToolState state(os);
  if (answer_standard_option(os, PROGRAM_NAME, [&state] { print_usage(state); })) {
    end_program(ExitStatus::done);
  }
  run_with_error_path(state.error_path, [&state] { start_up(state); });
}

void finish(ToolState&) {
  end_program(ExitStatus::done);
}

void finish(ToolState& state, Ending ending, std::string_view name) {
  print_ending(state.os.console, ending, name);
  end_program(status_of(ending));
}

void on_config_missing(ToolState& state) {
  finish(state, Ending::config_missing);
}

void on_config_damaged(ToolState& state) {
  finish(state, Ending::config_damaged);
}

bool unlocked_wait(ToolState& state, const std::function<void()>& wait) {
  return wait_unlocked(state.os, state.config_dir, state.config, wait);
}

Key wait_for_key(ToolState& state, ExitStatus status_at_input_end) {
  Key key;
  if (unlocked_wait(state, [&state, &key] { key = state.os.console.wait_key(); })) {
    state.config = load_config(state.os.files, state.config_dir);
  }
  if (key.kind == Key::Kind::input_ended) end_program(status_at_input_end);
  return key;
}

bool is_letter_key(const Key& key, char upper_letter) {
  return key.is(upper_letter) || key.is(static_cast<char>(upper_letter - 'A' + 'a'));
}

void log_event(ToolState& state, std::string_view message) {
  if (!state.log_enabled) return;
  // The tool gives up an entry that cannot be written.
  (void)append_log(state.os, state.config, state.config_dir, Program::tool, message);
}

}  // namespace kw::tool
