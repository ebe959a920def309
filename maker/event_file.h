// The event file Kronwave.krw as the guard reads it: a comment naming the
// zone and the year, the heading, and the year line with its fields at
// fixed positions, lines ended by CR LF.
#pragma once

#include <optional>
#include <string>

#include "maker/year_changes.h"

namespace kw::maker {

// The whole event file for `zone` and `year`.
std::string event_file_text(const std::string& zone, int year, const YearChanges& changes);

// The year line alone, without its line end.
std::string year_line_text(int year, const YearChanges& changes);

// How the year line that the guard finds for `year` in `file_text` differs
// from `changes`, read as the guard reads it; empty when it does not.
std::string year_line_difference(const std::string& file_text, int year,
                                 const YearChanges& changes);

// The item where the guard looks for its year line; nothing where the file
// ends before it or holds none among its first items.
std::optional<std::string> guard_year_line(const std::string& file_text);

// The zone that the comment line of an event file written here (its first
// line) names; nothing when the file does not start with that line.
std::optional<std::string> event_file_zone(const std::string& file_text);

// Whether `file_text` is an event file written here for `zone` and `year`:
// its comment line names them, and the guard finds the year's line.
bool is_made_for(const std::string& file_text, const std::string& zone, int year);

// Whether the file at `path` is one written here for `zone` and `year`
// after the zone's file in the tz database last changed: the boot unit's run
// at every start leaves it as it is, without reading the tz database.
bool is_current_event_file(const std::string& path, const std::string& zone, int year);

// The outcome of comparing a file's year line with the tz database.
struct YearLineCheck {
  bool matches = false;
  // "matches ZONE YEAR" or "differs from ZONE YEAR: reason".
  std::string text;
};

// Compares the year line that the guard finds for `year` in `file_text` with
// `zone`'s changes of that year; throws a Refusal when the zone's year cannot
// be an event file.
YearLineCheck check_year_line(const std::string& file_text, const std::string& zone, int year);

}  // namespace kw::maker
