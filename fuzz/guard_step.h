// One step of the guard on the in-memory platform, with the run state that
// start-up makes from the example configuration.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "fuzz/fuzz_platform.h"
#include "wavewarden/guard_state.h"

namespace kw::fuzz {

inline constexpr std::string_view GUARD_CONFIG_DIR = "/cfg/";

struct GuardStep {
  // `head` is a clock file's first line; the guard's date is that clock's.
  explicit GuardStep(std::string_view head);

  FuzzPlatform platform;
  guard::GuardState state{platform.os};

  // Runs the step under the guard's error path until the run ends.
  void run(const std::function<void()>& step);
};

// The first line of `text` (up to "\n") and the rest after it.
std::pair<std::string_view, std::string_view> first_line_and_rest(std::string_view text);

}  // namespace kw::fuzz
