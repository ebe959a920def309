// The supervisor: serves the filtered calls of a program and of everything
// it starts, until the program itself ends.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kw::fake_rtc {

// The exit status of the fake RTC's own failures, before or while it runs
// the program.
constexpr int TOOL_FAILURE = 125;

struct Setup {
  std::vector<std::string> device_paths;  // absolute and lexically normal
  std::string state_path;
  bool refuse_set = false;
};

// Returns the program's exit status, or 128 + the signal that ended it
// (TOOL_FAILURE after killing it when the supervisor cannot go on).
// SIGTERM and SIGINT (blocked by the caller before the program was started)
// are passed on to the program.
int supervise(const Setup& setup, int listener, pid_t program);

}  // namespace kw::fake_rtc
