// A zone and a year that a boot simulation runs through, and the instants
// at which the zone's offset changes in that year.
#pragma once

#include <date/tz.h>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace kw::maker_test {

struct SimulatedZone {
  const char* zone;
  int year;
};

inline void PrintTo(const SimulatedZone& z, std::ostream* out) {
  *out << z.zone << " " << z.year;
}

// The instants at which the zone's offset changes in the year.
inline std::vector<date::sys_seconds> changes_of(const SimulatedZone& z) {
  const date::time_zone* zone = date::locate_zone(z.zone);
  date::sys_seconds end = date::sys_days{date::year{z.year + 1} / 1 / 1};
  std::vector<date::sys_seconds> changes;
  date::sys_info info = zone->get_info(date::sys_days{date::year{z.year} / 1 / 1});
  for (; info.end < end; info = zone->get_info(info.end)) changes.push_back(info.end);
  return changes;
}

// "Area_City_YEAR", as a test's name.
inline std::string zone_test_name(const testing::TestParamInfo<SimulatedZone>& param_info) {
  std::string name =
      std::string(param_info.param.zone) + "_" + std::to_string(param_info.param.year);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace kw::maker_test
