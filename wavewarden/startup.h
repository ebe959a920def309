// Start-up of the automatic clock guard and the choice of its option.
#pragma once

#include <string_view>
#include <vector>

#include "common/platform.h"

namespace kw::guard {

// Runs one invocation of the guard.
void run_guard(Platform& os);

// The option words, in the order they are tried.
std::vector<std::string_view> option_words();

}  // namespace kw::guard
