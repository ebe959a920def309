// The Linux carrying-out of the platform services, and the common frame of
// both programs' main: every end gives the run's exit status and restores
// the terminal.
#pragma once

#include <stdexcept>

#include "common/platform.h"

namespace kw {

// A last-resort error of the platform itself (a clock file that cannot be
// understood): one line on standard error, and the program ends.
struct PlatformError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Builds the Linux services for this process and runs `program` with them.
// An end exits with its own status; a program that returns gives
// ExitStatus::done, and a last-resort error (or a failure with no handler in
// force) ExitStatus::failed.
int run_program(int argc, char** argv, void (*program)(Platform& os));

}  // namespace kw
