// Which clock kronwave and wavewarden use, and where that choice is made:
// KRONWAVE_CLOCK in the environment, else its line in wavewarden.env of the
// configuration directory, else the programs' default, the system clock.
#pragma once

#include <string>

#include "common/platform.h"
#include "linux/clocks/clock.h"

namespace kw::status {

struct ClockInUse : ChosenClock {
  // The choice as written, and where it is written, as the view says it.
  std::string choice;
  std::string made_in;
};

// A wavewarden.env that cannot be read fails with OperationFailed.
ClockInUse clock_in_use(System& system, const std::string& config_dir);

}  // namespace kw::status
