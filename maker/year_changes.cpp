#include "maker/year_changes.h"

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "maker/files.h"
#include "maker/refusal.h"

namespace kw::maker {

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Compiled zone files list each change up to this year; later years follow
// a rule in the file that the date library does not read.
constexpr int LISTED_CHANGES_LAST_YEAR = 2037;
// The guard steps the clock by whole hours, one at a time.
constexpr seconds ONE_HOUR = hours{1};
// Looking this far beyond the year's ends finds every change whose local
// date falls in the year, whatever the zone's offset from UTC.
constexpr hours MARGIN = hours{48};

// One change of the offset from UTC, at `instant`.
struct OffsetChange {
  date::sys_seconds instant;
  seconds before;
  seconds after;
};

// The tz database that the date library reads is the system's directory of
// compiled zone files; a TZDIR naming another one cannot be honoured.
void require_system_zone_dir() {
  const char* tzdir = std::getenv("TZDIR");
  if (!tzdir || !*tzdir) return;
  std::error_code error;
  std::filesystem::path named = std::filesystem::weakly_canonical(tzdir, error);
  std::filesystem::path system = std::filesystem::weakly_canonical(SYSTEM_ZONE_DIR, error);
  if (named != system) {
    throw Refusal(ExitStatus::not_understood, std::string("TZDIR names ") + tzdir +
                                                  ", but the tz database is read from " +
                                                  SYSTEM_ZONE_DIR);
  }
}

const date::time_zone& zone_named(const std::string& zone) {
  require_system_zone_dir();
  try {
    return *date::locate_zone(zone);
  } catch (const std::exception&) {
    throw Refusal(ExitStatus::failed, "unknown time zone '" + zone + "'");
  }
}

date::local_seconds clock_before(const OffsetChange& change) {
  return date::local_seconds{(change.instant + change.before).time_since_epoch()};
}

bool goes_back(const OffsetChange& change) {
  return change.after < change.before;
}

// The moment a year line gives for a change: the clock just before it, but
// summer time that ends at midnight ends at hour 24 of the day before (at
// 00:00 of its own day, winter time's 23:00 would come before the change).
date::local_seconds line_moment(const OffsetChange& change) {
  date::local_seconds before = clock_before(change);
  bool at_midnight = before == date::floor<date::days>(before);
  return goes_back(change) && at_midnight ? before - seconds{1} : before;
}

int year_of(date::local_seconds t) {
  return static_cast<int>(date::year_month_day{date::floor<date::days>(t)}.year());
}

// Every change of the offset that a year line of `year` holds.
std::vector<OffsetChange> offset_changes(const date::time_zone& zone, int year) {
  date::sys_seconds from = date::sys_days{date::year{year} / 1 / 1} - MARGIN;
  date::sys_seconds until = date::sys_days{date::year{year + 1} / 1 / 1} + MARGIN;
  std::vector<OffsetChange> changes;
  date::sys_info info = zone.get_info(from);
  while (info.end < until) {
    date::sys_info next = zone.get_info(info.end);
    OffsetChange change{info.end, info.offset, next.offset};
    if (change.before != change.after && year_of(line_moment(change)) == year) {
      changes.push_back(change);
    }
    info = next;
  }
  return changes;
}

std::string clock_text(date::local_seconds t) {
  return date::format("%Y-%m-%d %H:%M", t);
}

std::string offset_step_text(seconds step) {
  long total = static_cast<long>(std::chrono::duration_cast<minutes>(step).count());
  char text[48];
  std::snprintf(text, sizeof text, "%c%ld:%02ld", total < 0 ? '-' : '+', std::labs(total) / 60,
                std::labs(total) % 60);
  return text;
}

ClockChange whole_hour_change(const std::string& zone, const OffsetChange& change) {
  date::local_seconds before = clock_before(change);
  seconds step = change.after - change.before;
  if (step != ONE_HOUR && step != -ONE_HOUR) {
    throw Refusal(ExitStatus::failed, zone + " moves its clock by " + offset_step_text(step) +
                                          " at " + clock_text(before) +
                                          "; the guard steps one whole hour");
  }
  // The day of the year line, and the clock's time counted from its start.
  date::local_days day = date::floor<date::days>(line_moment(change));
  date::hh_mm_ss<seconds> time{before - day};
  if (time.minutes().count() != 0 || time.seconds().count() != 0) {
    throw Refusal(ExitStatus::failed, zone + " changes its clock at " +
                                          date::format("%Y-%m-%d %H:%M:%S", before) +
                                          ", not on a whole hour");
  }
  date::year_month_day ymd{day};
  return {static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(time.hours().count())};
}

// No change in the year: either the zone keeps no summer time, or the year
// lies past the changes the zone file lists.
[[noreturn]] void refuse_year_without_changes(const date::time_zone& zone, const std::string& name,
                                              int year) {
  date::sys_info last = zone.get_info(date::sys_days{date::year{year} / 7 / 1});
  int last_change_year =
      static_cast<int>(date::year_month_day{date::floor<date::days>(last.begin)}.year());
  if (last_change_year >= LISTED_CHANGES_LAST_YEAR && year > LISTED_CHANGES_LAST_YEAR) {
    throw Refusal(ExitStatus::failed, "the tz database as read lists the changes of " + name +
                                          " up to " + std::to_string(LISTED_CHANGES_LAST_YEAR) +
                                          " only");
  }
  throw Refusal(ExitStatus::failed, name + " has no summer time in " + std::to_string(year));
}

}  // namespace

YearChanges find_year_changes(const std::string& name, int year) {
  const date::time_zone& zone = zone_named(name);
  std::vector<OffsetChange> changes = offset_changes(zone, year);
  if (changes.empty()) refuse_year_without_changes(zone, name, year);

  std::vector<ClockChange> forward, back;
  for (const OffsetChange& change : changes) {
    ClockChange clock = whole_hour_change(name, change);
    (goes_back(change) ? back : forward).push_back(clock);
  }
  if (forward.size() != 1 || back.size() != 1) {
    throw Refusal(ExitStatus::failed,
                  name + " changes its clock forward " + std::to_string(forward.size()) +
                      " and back " + std::to_string(back.size()) + " times in " +
                      std::to_string(year) + "; an event file holds one each way");
  }
  return {forward.front(), back.front()};
}

long winter_offset_seconds(const std::string& name, int year) {
  const date::time_zone& zone = zone_named(name);
  seconds january = zone.get_info(date::sys_days{date::year{year} / 1 / 1}).offset;
  seconds july = zone.get_info(date::sys_days{date::year{year} / 7 / 1}).offset;
  return static_cast<long>(std::min(january, july).count());
}

std::optional<ComingChange> next_offset_change(const std::string& name, long long utc_seconds) {
  const date::time_zone& zone = zone_named(name);
  date::sys_info info = zone.get_info(date::sys_seconds{seconds{utc_seconds}});
  for (;;) {
    date::sys_info next = zone.get_info(info.end);
    // Past the last change it lists, the database gives the same span again.
    if (next.begin <= info.begin) return std::nullopt;
    if (next.offset != info.offset) {
      OffsetChange change{info.end, info.offset, next.offset};
      date::local_seconds after{(change.instant + change.after).time_since_epoch()};
      return ComingChange{clock_text(clock_before(change)), clock_text(after),
                          change.after > change.before};
    }
    info = next;
  }
}

}  // namespace kw::maker
