// The event file Kronwave.krw as the guard reads it: a comment naming the
// zone and the year, the heading, and the year line with its fields at
// fixed positions, lines ended by CR LF.
#pragma once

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

}  // namespace kw::maker
