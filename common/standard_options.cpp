/*
 * Matches the sole argument against two exact, case-sensitive texts. One function only tests a
 * text it is given; the other fetches the argument from the platform, prints the answer and
 * reports whether it did.
 */
#include "common/standard_options.h"

#include <string>

#include "common/config.h"

namespace kw {

namespace {
constexpr std::string_view HELP_OPTION = "--help";
constexpr std::string_view VERSION_OPTION = "--version";
}  // namespace

bool is_standard_option(std::string_view sole_argument) {
  return sole_argument == HELP_OPTION || sole_argument == VERSION_OPTION;
}

bool answer_standard_option(Platform& os, std::string_view program_name,
                            const std::function<void()>& print_help) {
  std::string argument = os.system.sole_argument();
  if (argument == HELP_OPTION) {
    print_help();
    return true;
  }
  if (argument == VERSION_OPTION) {
    // The configuration's version line names the version of the programs
    // that read it.
    os.console.print_line(std::string(program_name) + " " + std::string(CONFIG_VERSION));
    return true;
  }
  // Nothing has been printed here, so the caller can carry on with its normal run.
  return false;
}

}  // namespace kw
