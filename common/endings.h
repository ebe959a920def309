// Every message that ends a run of the tool or the guard, with the exit
// status of that end: the one table of the programs' exit statuses. The
// manual pages' EXIT STATUS sections list the same rows, and a test holds
// them to this table.
//
// The ends without a message of their own are not rows: a command or option
// that completes, a help page, and the end of the fest-day file give
// ExitStatus::done; a failing file or clock operation without a message of
// the run (its reason is on standard error) gives ExitStatus::failed.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/error_path.h"
#include "common/platform.h"

namespace kw {

enum class Ending {
  // The tool.
  config_missing,
  config_damaged,
  tool_columns_wrong,
  tool_version_wrong,
  command_not_understood,
  time_not_right,
  cant_make_time,
  data_bad,
  guard_is_on,
  already_summertime,
  already_wintertime,
  zone_argument_refused,
  zone_line_refused,
  start_aborted,
  reset_declined,
  ctrl_c,
  change_unsettled,
  // Both programs.
  summer_time_twice,
  zone_keeps_no_summer_time,
  // The guard.
  config_not_found,
  guard_columns_wrong,
  option_not_understood,
  guard_version_wrong,
  config_unusable,
  log_not_written,
  really_off,
  really_on,
  bad_control_switch,
  too_many_control_days,
  time_false,
  fpu_wrong,
  command_not_found,
  file_not_found,
  no_year_rule,
  bad_year_rule,
  step_refused,
  off_in_active_mode,
  invalid_schedule,
  too_many_fest_items,
  invalid_date_type,
  event_file_not_found,
  already_changed,
  inactive_now,
  nothing_to_settle,
  rows  // the number of rows; not an ending
};

// The program whose end a row is.
enum class EndingOf { tool, guard, both };

struct EndingRow {
  Ending ending;
  EndingOf of;
  ExitStatus status;
  // The lines, one "\n" between two; a line may be empty.
  std::string_view text;
  // The word of `text` that stands for a name given at the end (a file, a
  // command, a zone); empty when the text is fixed.
  std::string_view name_word = {};
};

namespace ending_texts {
// One text that two rows share: the zone command refuses its own argument and
// line 12 alike.
inline constexpr std::string_view INVALID_ZONE =
    "Invalid paramtar.\nYou must choose -13 till +13 by usage this function";
}  // namespace ending_texts

inline constexpr EndingRow ENDINGS[] = {
    {Ending::config_missing, EndingOf::tool, ExitStatus::failed, "Kronwave.cfg is not found"},
    {Ending::config_damaged, EndingOf::tool, ExitStatus::failed,
     "ERROR: Error Data in Kronwave.cfg"},
    {Ending::tool_columns_wrong, EndingOf::tool, ExitStatus::failed,
     "ERror: configuration of Kronwave is INCorrect.\n Lengte of String of '=' must be 21"},
    {Ending::tool_version_wrong, EndingOf::tool, ExitStatus::failed,
     "Incorrect VERSION! You must use upgrade.exe first!"},
    {Ending::command_not_understood, EndingOf::tool, ExitStatus::not_understood,
     "Invalid Parameter\nYou must read help-information first! Also Kronwave -?!\n"},
    {Ending::time_not_right, EndingOf::tool, ExitStatus::failed, "ERROR: Time is not right! "},
    {Ending::cant_make_time, EndingOf::tool, ExitStatus::failed, "KRONWAVE can't make your time!"},
    {Ending::data_bad, EndingOf::tool, ExitStatus::failed,
     "Error: Data of Kronwave.cfg is BAD! Also Kronwave or/and Wavewarden DON'T\n       work!"},
    {Ending::guard_is_on, EndingOf::tool, ExitStatus::failed,
     "This function don't work, because WaveWarden is ON"},
    {Ending::already_summertime, EndingOf::tool, ExitStatus::done, "This Time is Summertime"},
    {Ending::already_wintertime, EndingOf::tool, ExitStatus::done, "This Time is Wintertime!"},
    {Ending::zone_argument_refused, EndingOf::tool, ExitStatus::not_understood,
     ending_texts::INVALID_ZONE},
    {Ending::zone_line_refused, EndingOf::tool, ExitStatus::failed, ending_texts::INVALID_ZONE},
    {Ending::start_aborted, EndingOf::tool, ExitStatus::done, "Abort Kronwave"},
    {Ending::reset_declined, EndingOf::tool, ExitStatus::done, "OK, Time and Date don't changed!"},
    {Ending::ctrl_c, EndingOf::tool, ExitStatus::done, "^C"},
    {Ending::change_unsettled, EndingOf::tool, ExitStatus::failed,
     "An interrupted change of clock type is not settled; kronwave-status tells how to settle it"},
    {Ending::summer_time_twice, EndingOf::both, ExitStatus::failed,
     "The time zone ZONE keeps summer time itself; run with a fixed zone such as TZ=UTC0", "ZONE"},
    {Ending::zone_keeps_no_summer_time, EndingOf::both, ExitStatus::failed,
     "The time zone ZONE keeps no summer time; set the machine's own zone with timedatectl "
     "set-timezone",
     "ZONE"},
    {Ending::config_not_found, EndingOf::guard, ExitStatus::failed, "Kronwave.Cfg is not found!"},
    {Ending::guard_columns_wrong, EndingOf::guard, ExitStatus::failed,
     " Error: Configuaration of Kronwave is INCORRECT.\n Lengte of string of '=' must be 21!"},
    {Ending::option_not_understood, EndingOf::guard, ExitStatus::not_understood,
     "Invalid Parameter\nYou must read help-information first! You use option -? of Kronwave!\n"},
    {Ending::guard_version_wrong, EndingOf::guard, ExitStatus::failed, "INCORRECT VERSION!"},
    {Ending::config_unusable, EndingOf::guard, ExitStatus::failed,
     "ERROR: Kronwave can't control your Time without Kronwave.Cfg!"},
    {Ending::log_not_written, EndingOf::guard, ExitStatus::failed,
     "ERROR: Kronwave can't open Kronwave.cfg!"},
    {Ending::really_off, EndingOf::guard, ExitStatus::done, "Wavewarden is really OFF"},
    {Ending::really_on, EndingOf::guard, ExitStatus::done, "Wavewarden is really ON"},
    {Ending::bad_control_switch, EndingOf::guard, ExitStatus::failed,
     "ERROR: Kronwave.cfg has got BAD data or is incorrect."},
    {Ending::too_many_control_days, EndingOf::guard, ExitStatus::failed,
     "ERROR: Wavewarden doesn't work for 22 days or more for the controlssystem."},
    {Ending::time_false, EndingOf::guard, ExitStatus::failed, "Your Time is false!"},
    {Ending::fpu_wrong, EndingOf::guard, ExitStatus::failed,
     "WARNING: Your software doesn't running for wrong FDU or ERROR."},
    {Ending::command_not_found, EndingOf::guard, ExitStatus::failed, "ERROR: NAME is not found.",
     "NAME"},
    {Ending::file_not_found, EndingOf::guard, ExitStatus::failed, "ERROR: FILE is not found",
     "FILE"},
    {Ending::no_year_rule, EndingOf::guard, ExitStatus::failed,
     "Kronwave can't change summertime or wintertime in your time\n"
     "You must change new config for new year!"},
    {Ending::bad_year_rule, EndingOf::guard, ExitStatus::failed,
     "ERROR: KRW-File is bad data or syntax Error"},
    {Ending::step_refused, EndingOf::guard, ExitStatus::failed, "Kronwave can't change your Time."},
    {Ending::off_in_active_mode, EndingOf::guard, ExitStatus::failed,
     "Wavewarden is off. Kronwave doesn't run active..."},
    {Ending::invalid_schedule, EndingOf::guard, ExitStatus::failed,
     "INVALID PARAMATER ON kronwave.cfg"},
    {Ending::too_many_fest_items, EndingOf::guard, ExitStatus::failed,
     "Limits 25 titels for days.!"},
    {Ending::invalid_date_type, EndingOf::guard, ExitStatus::failed,
     "Error: Invalid type in your Kronwave.cfg"},
    {Ending::event_file_not_found, EndingOf::guard, ExitStatus::failed,
     "NAME is not found. Kronwave can't change your Kronwave.cfg either.", "NAME"},
    {Ending::already_changed, EndingOf::guard, ExitStatus::done,
     "Kronwave.cfg is been already changed"},
    {Ending::inactive_now, EndingOf::guard, ExitStatus::done, "Kronwave is inactive now"},
    {Ending::nothing_to_settle, EndingOf::guard, ExitStatus::failed,
     "No interrupted change of clock type is there to settle"},
};

// Each row stands at the place of its ending, so that a row is found by its
// ending alone.
constexpr bool rows_in_ending_order() {
  for (std::size_t i = 0; i < std::size(ENDINGS); ++i) {
    if (static_cast<std::size_t>(ENDINGS[i].ending) != i) return false;
  }
  return static_cast<std::size_t>(Ending::rows) == std::size(ENDINGS);
}
static_assert(rows_in_ending_order(), "one row for each ending, in the order of Ending");

constexpr const EndingRow& row_of(Ending ending) {
  return ENDINGS[static_cast<std::size_t>(ending)];
}

constexpr ExitStatus status_of(Ending ending) {
  return row_of(ending).status;
}

// The ending's text, with `name` in place of its name word.
std::string ending_text(Ending ending, std::string_view name = {});

// Prints the ending's lines, with `name` in place of its name word.
void print_ending(Console& console, Ending ending, std::string_view name = {});

}  // namespace kw
