// The run state of one invocation of the clock command tool.
#pragma once

#include <string>

#include "common/config.h"
#include "common/error_path.h"
#include "common/platform.h"

namespace kw::tool {

struct ToolState {
  explicit ToolState(Platform& platform) : os(platform) {}

  Platform& os;
  std::string config_dir;
  ConfigFile config;
  bool log_enabled = false;
  // The handler that a failing operation continues in.
  ErrorPath error_path;
  // The command tail: leading blanks removed, letters upper-cased.
  std::string tail;
  // The seconds that the /T and /R families start the clock at, chosen by
  // the digit after the command word.
  std::string start_seconds = "00";
};

}  // namespace kw::tool
