/*
 * Turns the command tail into one action by walking a table of words and running the function
 * beside the first word that the tail begins with. A longer word must stand before the shorter one
 * it starts with: were /M tried before /M+, the tail /M+ would be taken as a setting of the
 * minutes. An action may end the program itself or return, and either way no second action runs.
 */
#include "kronwave/dispatch.h"

#include <string_view>
#include <vector>

#include "kronwave/commands.h"
#include "kronwave/startup.h"

namespace kw::tool {

namespace {

struct CommandWord {
  std::string_view word;
  void (*action)(ToolState&);
  // For the /T and /R families: the seconds the clock starts at.
  std::string_view start_seconds = {};
};

// The command words in the order they are tried; the first prefix match wins.
constexpr CommandWord COMMAND_WORDS[] = {
    {"HELP", help_page_1},
    {"-S", change_to_summertime},
    {"-I", show_clock},
    {"-W", change_to_wintertime},
    {"?", help_page_1},
    {"-?", help_page_1},
    {"/M+", minute_plus},
    {"/M-", minute_minus},
    {"/M", set_minutes},
    {"SEE", show_clock},
    {"/HM", set_hours_and_minutes},
    {"/T ?", t_information_page},
    {"/T0", start_new_time, "00"},
    {"/T1", start_new_time, "15"},
    {"/T2", start_new_time, "30"},
    {"/T3", start_new_time, "45"},
    {"/T", start_new_time, "00"},
    {"/DM+", month_plus},
    {"/DM-", month_minus},
    {"/DM", set_month},
    {"/DD", set_whole_date},
    {"/D+", day_plus},
    {"/D-", day_minus},
    {"/D", set_day},
    {"/RA", reset_date_and_time},
    {"/R ?", r_information_page},
    {"/R0", restart_seconds, "00"},
    {"/R1", restart_seconds, "15"},
    {"/R2", restart_seconds, "30"},
    {"/R3", restart_seconds, "45"},
    {"/R", restart_seconds, "00"},
    {"/Y+", year_plus},
    {"/Y-", year_minus},
    {"/Y", set_year},
    {"/H+", hour_plus},
    {"/H-", hour_minus},
    {"/H", set_hours},
    {"/ZH", zone_in_half_hours},
    {"/Z", zone_in_hours},
};

}  // namespace

std::vector<std::string_view> command_words() {
  std::vector<std::string_view> words;
  for (const CommandWord& command : COMMAND_WORDS) words.push_back(command.word);
  return words;
}

void dispatch_command(ToolState& state) {
  for (const CommandWord& command : COMMAND_WORDS) {
    if (state.tail.starts_with(command.word)) {
      // Must be set before the action runs, since start_new_time and restart_seconds build the new
      // time from it: /T1 21:20 gives 21:20:15.
      if (!command.start_seconds.empty()) state.start_seconds = command.start_seconds;
      command.action(state);
      finish(state);
    }
  }
  // No word in the table is empty, so an empty tail matches none of them and gets here.
  if (state.tail.empty()) help_page_1(state);
  finish(state, Ending::command_not_understood);
}

}  // namespace kw::tool
