#include "wavewarden/yearly_update.h"

#include "common/text.h"
#include "wavewarden/guard_steps.h"

namespace kw::guard {

namespace {

constexpr std::size_t NAME_AT = 6;  // after "-KRW" and one blank
constexpr std::size_t EXTENSION_WIDTH = 4;
constexpr std::string_view DEFAULT_EXTENSION = ".krw";

constexpr std::string_view CHANGED_LOG = "Kronwave.cfg had been changed. A Krw-file is ";
constexpr std::string_view CHANGED = "Kronwave.cfg is changed now!";

}  // namespace

std::string event_name(std::string_view tail) {
  std::string name(chars_at(tail, NAME_AT));
  if (last_chars(name, EXTENSION_WIDTH).find('.') != std::string_view::npos) return name;
  return name + std::string(DEFAULT_EXTENSION);
}

void yearly_update(GuardState& state) {
  reload_config(state);
  require_version(state);
  take_log_switch(state);

  std::string name = event_name(state.tail);
  if (config_value(state.config, LINE_EVENT_FILE) == name) {
    log_event(state, ending_text(Ending::already_changed));
    end_with(state, Ending::already_changed);
  }

  HandlerInScope on_failure(
      state.error_path, [&state, name] { end_with(state, Ending::event_file_not_found, name); });
  // A name that line 14 cannot hold is not found like a missing file.
  if (!storable_value(name)) operation_failed("a name line 14 cannot hold");
  state.os.files.open_for_reading(name);  // it must open; it is closed at once
  set_config_line(state.config, LINE_EVENT_FILE, name);
  save_config(state.os.files, state.config_dir, state.config);
  log_event(state, std::string(CHANGED_LOG) + name);
  state.os.console.print_line(CHANGED);
}

}  // namespace kw::guard
