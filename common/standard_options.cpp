#include "common/standard_options.h"

#include <string>

#include "common/config.h"

namespace kw {

bool answer_standard_option(Platform& os, std::string_view program_name,
                            const std::function<void()>& print_help) {
  std::string argument = os.system.sole_argument();
  if (argument == "--help") {
    print_help();
    return true;
  }
  if (argument == "--version") {
    // The configuration's version line names the version of the programs
    // that read it.
    os.console.print_line(std::string(program_name) + " " + std::string(CONFIG_VERSION));
    return true;
  }
  return false;
}

}  // namespace kw
