// The maker's one way out of a run that cannot do what it was asked: a
// Refusal thrown anywhere reaches main, which prints its reason as one line
// on standard error and ends with its exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace kw::maker {

enum ExitStatus : int {
  EXIT_DONE = 0,     // written, or the file matches
  EXIT_REFUSED = 1,  // the zone and year cannot be an event file, or the file differs
  EXIT_USAGE = 2,    // bad arguments, a file that cannot be read or written
};

struct Refusal : std::runtime_error {
  Refusal(ExitStatus exit_status, const std::string& reason)
      : std::runtime_error(reason), status(exit_status) {}
  ExitStatus status;
};

}  // namespace kw::maker
