// The actions that the command words start. Each one ends the program.
#pragma once

#include "kronwave/tool_state.h"

namespace kw::tool {

// Help pages (help_pages.cpp): page 1, and the pages its keys lead to.
[[noreturn]] void help_page_1(ToolState& state);
// --help: a usage of every command word; the help pages stay under their
// own words.
void print_usage(ToolState& state);
[[noreturn]] void t_information_page(ToolState& state);
[[noreturn]] void r_information_page(ToolState& state);

// Time fields (time_commands.cpp). The /T and /R families start at
// state.start_seconds.
[[noreturn]] void set_hours(ToolState& state);
[[noreturn]] void set_minutes(ToolState& state);
[[noreturn]] void set_hours_and_minutes(ToolState& state);
[[noreturn]] void start_new_time(ToolState& state);
[[noreturn]] void restart_seconds(ToolState& state);
[[noreturn]] void reset_date_and_time(ToolState& state);
[[noreturn]] void hour_plus(ToolState& state);
[[noreturn]] void hour_minus(ToolState& state);
[[noreturn]] void minute_plus(ToolState& state);
[[noreturn]] void minute_minus(ToolState& state);

// Date fields (date_commands.cpp).
[[noreturn]] void set_day(ToolState& state);
[[noreturn]] void set_month(ToolState& state);
[[noreturn]] void set_year(ToolState& state);
[[noreturn]] void set_whole_date(ToolState& state);
[[noreturn]] void day_plus(ToolState& state);
[[noreturn]] void day_minus(ToolState& state);
[[noreturn]] void month_plus(ToolState& state);
[[noreturn]] void month_minus(ToolState& state);
[[noreturn]] void year_plus(ToolState& state);
[[noreturn]] void year_minus(ToolState& state);

// Summer and winter time (season.cpp).
[[noreturn]] void change_to_summertime(ToolState& state);
[[noreturn]] void change_to_wintertime(ToolState& state);
[[noreturn]] void show_clock(ToolState& state);

// Zone time (zone.cpp).
[[noreturn]] void zone_in_hours(ToolState& state);
[[noreturn]] void zone_in_half_hours(ToolState& state);

}  // namespace kw::tool
