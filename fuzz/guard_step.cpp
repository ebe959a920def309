/*
 * Builds the guard's run state on the in-memory platform and runs single steps on it. The head
 * supplies the clock and through it the state's date, while the configuration comes from the
 * example file, not from the fuzz input.
 */
#include "fuzz/guard_step.h"

#include <fstream>
#include <sstream>

#include "common/error_path.h"

namespace kw::fuzz {

namespace {

constexpr ClockInstant DEFAULT_START{{1995, 3, 26}, {14, 20, 5}, 0};

const std::string& example_config() {
  // Read from disk at the first call only; later calls share the same string.
  static const std::string text = [] {
    std::ifstream file(KW_SOURCE_DIR "/example/Kronwave.cfg", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }();
  return text;
}

}  // namespace

GuardStep::GuardStep(std::string_view head) : platform(instant_of(head, DEFAULT_START), "") {
  state.config_dir = std::string(GUARD_CONFIG_DIR);
  state.config = read_config_text(example_config());
  state.today = platform.clock.clock_date_text();
  state.current_year = state.today.substr(state.today.size() - 4);
}

void GuardStep::run(const std::function<void()>& step) {
  // The exit status is dropped, so a step that ends the program returns here like one that
  // finishes.
  run_in_process([this, &step] { run_with_error_path(state.error_path, step); });
}

std::pair<std::string_view, std::string_view> first_line_and_rest(std::string_view text) {
  std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return {text, {}};
  return {text.substr(0, end), text.substr(end + 1)};
}

}  // namespace kw::fuzz
