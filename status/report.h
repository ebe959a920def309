// The status view as it is built: labelled lines, aligned on their colons
// in the order they are added, then every wrong point on a line of its own,
// each naming its fix.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kw::status {

enum ExitStatus : int {
  EXIT_AGREES = 0,  // everything agrees
  EXIT_WRONG = 1,   // something is wrong, or the view cannot be made
  EXIT_USAGE = 2,   // bad arguments
};

class Report {
 public:
  void show(std::string_view label, std::string value);
  void wrong(std::string point_and_fix);

  // The lines, then a blank line and the wrong points where there are any.
  std::string text() const;
  ExitStatus exit_status() const { return wrong_points_.empty() ? EXIT_AGREES : EXIT_WRONG; }

 private:
  std::vector<std::pair<std::string, std::string>> lines_;
  std::vector<std::string> wrong_points_;
};

}  // namespace kw::status
