// The two changes of a zone's clock in one year, read from the system's tz
// database: the change to summer time and the change back, each as the
// clock shows it just before it.
#pragma once

#include <optional>
#include <string>

namespace kw::maker {

// A change of the clock: the date and the whole hour that the clock shows
// when it changes (winter time going forward, summer time going back).
// Summer time that ends at midnight ends at hour 24 of the day before.
struct ClockChange {
  int month;
  int day;
  int hour;
};

struct YearChanges {
  ClockChange spring;  // forward one hour into summer time
  ClockChange autumn;  // back one hour into winter time
};

// The year's changes of `zone`; throws a Refusal when the zone is unknown or
// its year is not one change forward and one back, each one whole hour on a
// whole hour. A change back at midnight of 1 January belongs to the year
// before, at hour 24 of 31 December.
YearChanges find_year_changes(const std::string& zone, int year);

// The next change of a zone's offset from UTC: the clock as it shows it just
// before and just after (YYYY-MM-DD HH:MM), and whether it goes forward.
struct ComingChange {
  std::string clock_before;
  std::string clock_after;
  bool forward = false;
};

// The first change of `zone`'s offset after `utc_seconds` (since the epoch)
// that the tz database lists; nothing when it lists none. Throws a Refusal
// when the zone is unknown.
std::optional<ComingChange> next_offset_change(const std::string& zone, long long utc_seconds);

}  // namespace kw::maker
