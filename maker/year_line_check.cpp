// The year line compared with the tz database (declared in event_file.h):
// the part of the event file's rules that reads the tz database.
#include "maker/event_file.h"
#include "maker/year_changes.h"

namespace kw::maker {

YearLineCheck check_year_line(const std::string& file_text, const std::string& zone, int year) {
  std::string difference = year_line_difference(file_text, year, find_year_changes(zone, year));
  std::string zone_year = zone + " " + std::to_string(year);
  if (difference.empty()) return {true, "matches " + zone_year};
  return {false, "differs from " + zone_year + ": " + difference};
}

}  // namespace kw::maker
