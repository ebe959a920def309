#include "status/clock_in_use.h"

#include <cstdlib>
#include <string_view>

#include "linux/clock_choice.h"

namespace kw::status {

namespace {

constexpr const char* CLOCK_VARIABLE = "KRONWAVE_CLOCK";
constexpr std::string_view SYSTEM_CLOCK_CHOICE = "system";
constexpr std::string_view RTC_CHOICE = "rtc";
constexpr std::string_view RTC_DEVICE_MARK = "rtc:";

ClockInUse clock_chosen_by(const std::string& choice) {
  ClockInUse clock;
  clock.choice = choice;
  if (choice.empty() || choice == SYSTEM_CLOCK_CHOICE) return clock;
  if (choice == RTC_CHOICE || choice.starts_with(RTC_DEVICE_MARK)) {
    clock.kind = ClockInUse::Kind::rtc;
    if (choice != RTC_CHOICE) clock.device_or_file = choice.substr(RTC_DEVICE_MARK.size());
    return clock;
  }
  clock.kind = ClockInUse::Kind::clock_file;
  clock.device_or_file = choice;
  return clock;
}

}  // namespace

ClockInUse clock_in_use(System& system, const std::string& config_dir) {
  std::string environment_file = config_dir;
  environment_file.append(CLOCK_CHOICE_FILE);
  ClockInUse clock = clock_chosen_by(clock_choice(system));
  std::string assignment = std::string(CLOCK_VARIABLE).append("=").append(clock.choice);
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
