// The Linux carrying-out of the platform services, and the common frame of
// both programs' main: every end restores the terminal and gives exit
// status 0, except a last-resort error that fails the run.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "common/platform.h"

namespace kw {

// A last-resort error of the platform itself (a clock file that cannot be
// understood, a run lock held too long by another run): one line on
// standard error, and the program ends with `exit_status`.
struct PlatformError : std::runtime_error {
  explicit PlatformError(const std::string& what, int status = EXIT_SUCCESS)
      : std::runtime_error(what), exit_status(status) {}
  int exit_status;
};

// Builds the Linux services for this process, runs `program` with them, and
// returns the exit status: that of a last-resort error, else 0.
int run_program(int argc, char** argv, void (*program)(Platform& os));

}  // namespace kw
