/*
 * Turns one command line into one run of the guard. run_guard answers the standard options first;
 * otherwise start_up fills the GuardState that the options share, and dispatch_option calls the
 * first action whose word begins the command tail. The order in start_up matters: the run lock
 * needs the configuration directory, the configuration is read after the lock is taken, and its
 * columns are tested before an option uses its lines.
 */
#include "wavewarden/startup.h"

#include <array>
#include <string_view>
#include <vector>

#include "common/clock_setting.h"
#include "common/standard_options.h"
#include "common/text.h"
#include "wavewarden/active_mode.h"
#include "wavewarden/fest_days.h"
#include "wavewarden/guard_steps.h"
#include "wavewarden/on_off.h"
#include "wavewarden/settle.h"
#include "wavewarden/virus.h"
#include "wavewarden/yearly_update.h"

namespace kw::guard {

namespace {

constexpr std::string_view PROGRAM_NAME = "wavewarden";
constexpr std::string_view QUIET_OPTION = "-GA";
constexpr std::string_view SWITCHING_ONLY_OPTION = "--SWITCH";
constexpr std::size_t YEAR_WIDTH = 4;

// The count must follow the list: an entry too many does not compile, and one too few prints as an
// extra blank line.
constexpr std::array<std::string_view, 11> HELP_PAGE = {
    "Option: Wavewarden -a (MUST)",
    " -A      = Kronwave can automatic change your time from Wintertime to ",
    "           summertime or from Summertime to Wintertime. ",
    " ON      = Wavewarden is ON. Functies -S and -W of Kronwave don't work.",
    " OFF     = Wavewarden is OFF.",
    "-AC      = Kronwave is ACTIEF.",
    "-Virus   = Kronwave run your virusscanner once a day or once a week.",
    "-FESTDAY = Kronwave can run a event from your file.",
    "",
    "For more information can you find Kronwave.doc from package of Kronwave.",
    "",
};

// --help: every option word, as users of today's tools read a usage; the
// help page stays under its own words.
constexpr std::string_view USAGE[] = {
    "Usage: wavewarden [OPTION-WORD]",
    "       wavewarden --help | --version",
    "Keep the clock on summer and winter time at every start of the machine.",
    "The command line is upper-cased and the first option word it begins with",
    "counts.",
    "",
    "  -A            one automatic run: the clock control, the summer and winter",
    "                change (while line 2 is ON), the virus step, the fest-day",
    "                events",
    "  -GA           the same with fewer console lines (the boot unit's run)",
    "  -AC           active mode: automatic passes until ESC is pressed",
    "  --switch      the summer and winter change alone (every hour and after a",
    "                resume)",
    "  --settle S|W  settle an interrupted change of clock type by hand: S or W,",
    "                the type the clock shows (kronwave-status names the case)",
    "  ON            switch the automatic change on (line 2)",
    "  OFF           switch it off, and write the current year into line 9",
    "  -KRW NAME     record the name of a new year's event file in line 14; the",
    "                guard reads Kronwave.krw of the configuration directory all",
    "                the same (make it with kronwave-krw)",
    "  -VIRUS        record a scanner run by hand (lines 6 and 7)",
    "  -FESTDAY      show today's fest-day events",
    "  HELP, ?, -?   the help page (also with no option word)",
    "  --help        show this usage and exit",
    "  --version     show the version and exit",
    "",
    "Exit status: 0 done, 1 a failure or refusal, 2 a command line not understood.",
    "The manual: man wavewarden; the help page's Kronwave.doc is",
    "/usr/share/doc/kronwave/Kronwave.doc.",
};

void show_help(GuardState& state) {
  for (std::string_view line : HELP_PAGE) state.os.console.print_line(line);
}

void show_usage(GuardState& state) {
  for (std::string_view line : USAGE) state.os.console.print_line(line);
}

void run_active(GuardState& state) {
  // Set before the path starts, since later steps read it: automatic_switch, for one, ends the run
  // on an OFF switch in active mode instead of returning guard_off.
  state.active_mode = true;
  run_automatic_path(state);
}

// A word must be in upper case, as the tail is. A word that begins with another one must stand
// before it in the table: with "-A" ahead of "-AC", active mode could not be reached.
struct OptionWord {
  std::string_view word;
  void (*action)(GuardState&);
};

// The option words in the order they are tried; the first prefix match wins.
constexpr OptionWord OPTION_WORDS[] = {
    {"HELP", show_help},
    {"-AC", run_active},
    {"-A", run_automatic_path},
    {"-GA", run_automatic_path},
    {"?", show_help},
    {"-?", show_help},
    {"ON", switch_on},
    {"OFF", switch_off},
    {"-KRW", yearly_update},
    {"-VIRUS", virus_option},
    {"-FESTDAY", festday_option},
    {SWITCHING_ONLY_OPTION, run_switching_only},
    {SETTLE_OPTION, settle_by_hand},
};

}  // namespace

// The views point at string literals, so they stay valid for the whole run, also after the vector
// is gone.
std::vector<std::string_view> option_words() {
  std::vector<std::string_view> words;
  for (const OptionWord& option : OPTION_WORDS) words.push_back(option.word);
  return words;
}

namespace {

void dispatch_option(GuardState& state) {
  for (const OptionWord& option : OPTION_WORDS) {
    // Only the beginning is compared, so "-AXYZ" runs "-A" and text after the word is left for the
    // action to read from the tail.
    if (state.tail.starts_with(option.word)) {
      option.action(state);
      return;
    }
  }
  // No option word is empty, so an empty tail matches none of them and falls through to the help
  // page.
  if (!state.tail.empty()) end_with(state, Ending::option_not_understood);
  show_help(state);
}

void test_columns(GuardState& state) {
  ColumnCheck check = check_config_columns(state.config, Program::guard);
  // A line can be printed without ending the run; when the check is fatal as well, the line comes
  // out before the ending. Quiet mode does not hold it back.
  if (check.line_to_print) state.os.console.print_line(*check.line_to_print);
  if (check.fatal) end_with(state, Ending::guard_columns_wrong);
}

void start_up(GuardState& state) {
  state.tail = state.os.system.command_tail();
  // The table gives "-GA" the same action as "-A", so the difference is taken from the tail here.
  // The switching-only option is quiet too.
  state.quiet_mode =
      state.tail.starts_with(QUIET_OPTION) || state.tail.starts_with(SWITCHING_ONLY_OPTION);
  state.config_dir = find_config_dir(state.os.system);

  // Taken before the first reading, so that a run which also takes the lock cannot rewrite the
  // file between this reading and the option's own save.
  state.os.run_lock.take(state.config_dir);
  // A failure that no step of its own handles ends the guard as a missing
  // configuration does.
  HandlerInScope run_handler(state.error_path, [&state] { on_config_missing(state); });
  state.config = state.config_reader.load(state.os.files, state.config_dir);
  test_columns(state);
  note_recorded_clock_type(state.os.clock, state.config);

  // Anything but Y or y, an empty value included, leaves sharing off; unlike the log switch, a
  // wrong letter does not end the run.
  state.share_mode = upper(config_value(state.config, LINE_SHARE_MODE)) == "Y";
  state.current_year = std::string(last_chars(state.os.clock.clock_date_text(), YEAR_WIDTH));
  dispatch_option(state);
}

}  // namespace

void run_guard(Platform& os) {
  GuardState state(os);
  // Answered before start_up, so these options need neither the run lock nor a readable
  // configuration. The option table has no word for them: "--HELP" would end there as not
  // understood.
  if (answer_standard_option(os, PROGRAM_NAME, [&state] { show_usage(state); })) return;
  run_with_error_path(state.error_path, [&state] { start_up(state); });
}

}  // namespace kw::guard
