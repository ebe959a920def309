#include "kronwave/startup.h"

#include <memory>

#include "common/bootgate.h"
#include "common/log.h"
#include "common/text.h"
#include "kronwave/dispatch.h"

namespace kw::tool {

namespace {

constexpr std::string_view CONFIG_MISSING = "Kronwave.cfg is not found";
constexpr std::string_view CONFIG_DAMAGED = "ERROR: Error Data in Kronwave.cfg";
constexpr std::string_view COLUMNS_WRONG_1 = "ERror: configuration of Kronwave is INCorrect.";
constexpr std::string_view COLUMNS_WRONG_2 = " Lengte of String of '=' must be 21";
constexpr std::string_view VERSION_WRONG = "Incorrect VERSION! You must use upgrade.exe first!";

// Opens, reads and tests the configuration; a failing step ends the tool.
void read_and_test_config(ToolState& state) {
  state.error_path = [&state] { on_config_missing(state); };
  std::unique_ptr<InputFile> file =
      state.os.files.open_for_reading(config_path(state.config_dir));

  state.error_path = [&state] { on_config_damaged(state); };
  state.config = read_config(*file);
  file.reset();

  if (check_config_columns(state.config, Program::tool).fatal) {
    Console& console = state.os.console;
    console.print_line(COLUMNS_WRONG_1);
    console.print_line(COLUMNS_WRONG_2);
    end_program();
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
  if (!last_scratch_item(*output).empty()) {
    state.os.console.print_line(CONFIG_DAMAGED);
    end_program();
  }
}

void start_up(ToolState& state) {
  Console& console = state.os.console;
  state.config_dir = find_config_dir(state.os.system);
  state.os.run_lock.take(state.config_dir);
  read_and_test_config(state);
  if (upper(last_chars(state.config.line(LINE_BOOTGATE_SWITCH), 1)) == "Y") {
    disable_bootgate(state);
  }
  if (config_value(state.config, LINE_VERSION) != CONFIG_VERSION) {
    console.print_line(VERSION_WRONG);
    end_program();
  }
  state.log_enabled = upper(config_value(state.config, LINE_LOG_SWITCH)) == "Y";

  state.tail = state.os.system.command_tail();
  dispatch_command(state);
}

}  // namespace

void run_tool(Platform& os) {
  ToolState state(os);
  run_with_error_path(state.error_path, [&state] { start_up(state); });
}

void finish(ToolState&) {
  end_program();
}

void on_config_missing(ToolState& state) {
  state.os.console.print_line(CONFIG_MISSING);
  finish(state);
}

void on_config_damaged(ToolState& state) {
  state.os.console.print_line(CONFIG_DAMAGED);
  end_program();
}

bool unlocked_wait(ToolState& state, const std::function<void()>& wait) {
  return wait_unlocked(state.os, state.config_dir, state.config, wait);
}

Key wait_for_key(ToolState& state) {
  Key key;
  if (unlocked_wait(state, [&state, &key] { key = state.os.console.wait_key(); })) {
    state.config = load_config(state.os.files, state.config_dir);
  }
  if (key.kind == Key::Kind::input_ended) finish(state);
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
