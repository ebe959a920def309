// The maker's one way out of a run that cannot do what it was asked: a
// Refusal thrown anywhere reaches main, which prints its reason as one line
// on standard error and ends with its exit status.
#pragma once

#include <stdexcept>
#include <string>

#include "common/exit_status.h"

namespace kw::maker {

struct Refusal : std::runtime_error {
  Refusal(ExitStatus exit_status, const std::string& reason)
      : std::runtime_error(reason), status(exit_status) {}
  ExitStatus status;
};

}  // namespace kw::maker
