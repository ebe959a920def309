#include "maker/refused_option.h"

#include <getopt.h>

namespace kw::maker {

namespace {

// The option given: a short one by its letter, which may stand inside a
// group such as -Vx.
std::string option_given(char** argv) {
  std::string word = argv[optind - 1];
  if (word.starts_with("--")) return word.substr(0, word.find('='));
  return std::string("-") + static_cast<char>(optopt);
}

}  // namespace

std::string refused_option_reason(int result, char** argv) {
  std::string option = "option '" + option_given(argv) + "'";
  if (result == ':') return option + " needs an argument";
  if (std::string(argv[optind - 1]).find('=') != std::string::npos) {
    return option + " takes no argument";
  }
  return "unknown " + option;
}

}  // namespace kw::maker
