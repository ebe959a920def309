// Helpers of the kill and parallel-runs tests: the example configuration,
// a run to its end in the tests' sandbox, and the checks that hold after
// any outcome.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/sandbox.h"

namespace kw::stress {

// The example configuration with some lines replaced.
std::string example_config(const std::map<int, std::string>& replaced);

// The one sandbox of the tests (tests/e2e/sandbox.h).
using Sandbox = e2e::Sandbox;

// Runs a program to its end (released at once) and gives how long it took.
std::chrono::microseconds run_to_end(Sandbox& sandbox, const std::vector<std::string>& args);

// The configuration text is whole: 23 lines ended by CR LF that read back
// as the same 23 items. Empty when whole, else what is wrong.
std::string config_fault(const std::string& text);

// The log starts with its header, holds it once, and every line is whole.
// Empty when so, else what is wrong.
std::string log_fault(const std::string& text);

// The number of lines of a text ended by CR LF.
int line_count(const std::string& text);

// Line n (from 1) of a configuration text, without its line end.
std::string config_line(const std::string& text, int n);

}  // namespace kw::stress
