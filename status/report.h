// The status view as it is built: labelled lines, aligned on their colons
// in the order they are added, then every wrong point on a line of its own,
// each naming its fix; or the same as one JSON object.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/exit_status.h"

namespace kw::status {

// A point that is wrong, and the one command (or edit) that mends it.
struct WrongPoint {
  std::string point;
  std::string fix;
};

class Report {
 public:
  void show(std::string_view label, std::string value);
  void wrong(std::string point, std::string fix);

  // The lines, then a blank line and the wrong points where there are any.
  std::string text() const;
  // {"version": ..., one field per line, "wrong": [{"point", "fix"}...],
  // "status": "agrees" or "wrong"}, on one line.
  std::string json(std::string_view version) const;
  ExitStatus exit_status() const {
    return wrong_points_.empty() ? ExitStatus::done : ExitStatus::failed;
  }
  const std::vector<WrongPoint>& wrong_points() const { return wrong_points_; }

 private:
  std::vector<std::pair<std::string, std::string>> lines_;
  std::vector<WrongPoint> wrong_points_;
};

// A line's field name in the JSON form: its label in lower case, each run of
// other characters than letters and digits one "_" ("Line 1 (clock type)"
// gives "line_1_clock_type").
std::string json_key(std::string_view label);

// `text` as a JSON string: quotes, backslashes and control characters
// escaped, valid UTF-8 kept, any other byte read as the Latin-1 character
// of its value.
std::string json_string(std::string_view text);

}  // namespace kw::status
