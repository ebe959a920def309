#include "common/error_path.h"
#include "linux/files/files.h"
#include "status/labels.h"
#include "status/steps.h"

namespace kw::status {

void read_configuration(StatusState& state) {
  LinuxFileSystem files;
  try {
    state.config = load_config(files, state.config_dir);
    state.report.show(CONFIGURATION_LABEL, state.config_dir + std::string(CONFIG_FILE_NAME));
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
