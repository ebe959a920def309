#include "common/error_path.h"
#include "common/interrupted_change.h"
#include "linux/files/files.h"
#include "status/labels.h"
#include "status/steps.h"

namespace kw::status {

namespace {

constexpr std::string_view INTERRUPTED_CHANGE_LABEL = "Interrupted change";

// A change of clock type that a kill or a power cut interrupted: the next
// change settles it where the clock tells, else it waits for the command.
void show_interrupted_change(StatusState& state, LinuxFileSystem& files) {
  std::string record = change_record_path(state.config_dir);
  if (!files.file_exists(record)) return;
  state.report.show(INTERRUPTED_CHANGE_LABEL, record);
  state.report.wrong(
      "a change of clock type was interrupted: the next change settles it where the clock "
      "tells, else run wavewarden --settle S or wavewarden --settle W, the type the clock shows");
}

}  // namespace

void read_configuration(StatusState& state) {
  LinuxFileSystem files;
  try {
    state.config = load_config(files, state.config_dir);
    state.report.show(CONFIGURATION_LABEL, state.config_dir + std::string(CONFIG_FILE_NAME));
    show_interrupted_change(state, files);
  } catch (const OperationFailed& failure) {
    state.report.show(CONFIGURATION_LABEL, failure.what());
    state.report.wrong(std::string(failure.what()) +
                       ": set KRONWAVE to the configuration directory");
  }
}

void show_guard(StatusState& state) {
  if (!state.config) {
    state.report.show(GUARD_LABEL, std::string(NOT_READ));
    return;
  }
  if (guard_switch_on(*state.config, Program::guard)) {
    state.report.show(GUARD_LABEL, std::string(GUARD_SWITCH_ON));
  } else if (guard_switch_off(*state.config, Program::guard)) {
    state.report.show(GUARD_LABEL, std::string(GUARD_SWITCH_OFF) + ", the guard makes no change");
  } else {
    state.report.show(GUARD_LABEL, config_value(*state.config, LINE_GUARD_SWITCH));
    state.report.wrong("line 2 says neither ON nor OFF: run wavewarden ON or wavewarden OFF");
  }
}

}  // namespace kw::status
