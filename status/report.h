// The status view as it is built: labelled lines, aligned on their colons
// in the order they are added, then every wrong point on a line of its own,
// each naming its fix.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/exit_status.h"

namespace kw::status {

class Report {
 public:
  void show(std::string_view label, std::string value);
  void wrong(std::string point_and_fix);

  // The lines, then a blank line and the wrong points where there are any.
  std::string text() const;
  ExitStatus exit_status() const {
    return wrong_points_.empty() ? ExitStatus::done : ExitStatus::failed;
  }

 private:
  std::vector<std::pair<std::string, std::string>> lines_;
  std::vector<std::string> wrong_points_;
};

}  // namespace kw::status
