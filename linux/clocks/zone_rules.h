// The local time zone's rules as the C library reads them: the zone file
// that TZ names (a name under the zone directory, or a path), else
// /etc/localtime, or a POSIX TZ string ("CET-1CEST,M3.5.0,M10.5.0/3").
// A zone that cannot be read is UTC, as the C library takes it.
#pragma once

#include <time.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// The zone in force where TZ is not set.
inline constexpr const char* LOCAL_ZONE_FILE = "/etc/localtime";

// The zone's offset from UTC and its summer-time flag over a stretch of time.
struct ZoneState {
  long offset_seconds = 0;  // east of UTC
  bool summer_flag = false;
  bool operator==(const ZoneState&) const = default;
};

// The yearly rule of a POSIX TZ string, also the tail of a zone file.
struct YearlyRule {
  // The day a change falls on: Jn (1 to 365, 29 February never counted),
  // n (0 to 365, counted), or Mm.w.d (weekday d of week w of month m).
  struct ChangeDay {
    enum class Kind { julian_without_leap_day, day_of_year, month_week_day };
    Kind kind = Kind::month_week_day;
    int day = 0;  // Jn and n
    int month = 0;
    int week = 0;
    int weekday = 0;
  };
  ZoneState standard;
  std::optional<ZoneState> summer;  // none: standard time all year
  ChangeDay summer_starts;
  ChangeDay summer_ends;
  long starts_at_seconds = 0;  // local standard time of day
  long ends_at_seconds = 0;    // local summer time of day

  static std::optional<YearlyRule> parse(std::string_view text);
  ZoneState state_at(time_t instant) const;
  // The instants of the changes in the UTC year `year`.
  struct Changes {
    time_t summer_starts;
    time_t summer_ends;
  };
  Changes changes_in_year(long long year) const;
};

class ZoneRules {
 public:
  // The rules the C library reads for this process's TZ.
  static ZoneRules of_local_zone();
  // From a zone file's bytes; nothing when they are no zone file.
  static std::optional<ZoneRules> from_zone_file(std::string bytes);
  static ZoneRules from_rule(const YearlyRule& rule);

  ZoneState state_at(time_t instant) const;
  // A zone file that counts leap seconds: its UTC is not the system's, and
  // only the C library converts it.
  bool counts_leap_seconds() const { return leap_seconds_; }
  // The states in force from `from` up to `to`, in order: the first is the
  // state at `from`, each further one begins at a change of the zone.
  std::vector<ZoneState> states_between(time_t from, time_t to) const;

 private:
  time_t change_at(std::size_t i) const;
  ZoneState type(std::size_t i) const;
  // How many changes come at or before `instant`.
  std::size_t changes_up_to(time_t instant) const;

  // The zone file, read where it lies: its changes, the type each one
  // brings, and the types.
  std::string file_;
  std::size_t changes_ = 0;
  std::size_t types_ = 0;
  std::size_t time_size_ = 0;
  std::size_t changes_at_ = 0;
  std::size_t kinds_at_ = 0;
  std::size_t types_at_ = 0;
  bool leap_seconds_ = false;
  std::optional<YearlyRule> rule_;  // after the last change, or alone
};

// 00:00 UTC on 1 January of `year`, and the UTC year of an instant.
time_t utc_year_start(long long year);
long long utc_year_of(time_t instant);

}  // namespace kw
