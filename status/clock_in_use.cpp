/*
 * Takes the clock choice from clock_choice, has chosen_clock turn it into a kind, and words where
 * the choice was made for the view.
 */
#include "status/clock_in_use.h"

#include <cstdlib>

#include "linux/clocks/clock_choice.h"

namespace kw::status {

namespace {
constexpr const char* CLOCK_VARIABLE = "KRONWAVE_CLOCK";
}  // namespace

ClockInUse clock_in_use(System& system, const std::string& config_dir) {
  std::string environment_file = config_dir;
  environment_file.append(CLOCK_CHOICE_FILE);
  ClockInUse clock;
  clock.choice = clock_choice(system);
  // Assigns the ChosenClock base alone, so choice, set just before, is kept.
  static_cast<ChosenClock&>(clock) = chosen_clock(clock.choice.c_str());
  std::string assignment = std::string(CLOCK_VARIABLE).append("=").append(clock.choice);
  // Presence decides, not content: a variable set to nothing still counts as made in the
  // environment.
  if (std::getenv(CLOCK_VARIABLE) != nullptr) {
    clock.made_in = assignment.append(" in the environment");
  } else if (!clock.choice.empty()) {
    clock.made_in = assignment.append(" in ").append(environment_file);
  } else {
    clock.made_in = std::string("the default: no ")
                        .append(CLOCK_VARIABLE)
                        .append(" in the environment or ")
                        .append(environment_file);
  }
  return clock;
}

}  // namespace kw::status
