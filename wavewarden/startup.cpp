#include "wavewarden/startup.h"

#include <array>
#include <string_view>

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

void show_help(GuardState& state) {
  for (std::string_view line : HELP_PAGE) state.os.console.print_line(line);
}

void run_active(GuardState& state) {
  state.active_mode = true;
  run_automatic_path(state);
}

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

void dispatch_option(GuardState& state) {
  for (const OptionWord& option : OPTION_WORDS) {
    if (state.tail.starts_with(option.word)) {
      option.action(state);
      return;
    }
  }
  if (!state.tail.empty()) end_with(state, Ending::option_not_understood);
  show_help(state);
}

void test_columns(GuardState& state) {
  ColumnCheck check = check_config_columns(state.config, Program::guard);
  if (check.line_to_print) state.os.console.print_line(*check.line_to_print);
  if (check.fatal) end_with(state, Ending::guard_columns_wrong);
}

void start_up(GuardState& state) {
  state.tail = state.os.system.command_tail();
  state.quiet_mode =
      state.tail.starts_with(QUIET_OPTION) || state.tail.starts_with(SWITCHING_ONLY_OPTION);
  state.config_dir = find_config_dir(state.os.system);

  state.os.run_lock.take(state.config_dir);
  // A failure that no step of its own handles ends the guard as a missing
  // configuration does.
  HandlerInScope run_handler(state.error_path, [&state] { on_config_missing(state); });
  state.config = state.config_reader.load(state.os.files, state.config_dir);
  test_columns(state);

  state.share_mode = upper(config_value(state.config, LINE_SHARE_MODE)) == "Y";
  state.current_year = std::string(last_chars(state.os.clock.clock_date_text(), YEAR_WIDTH));
  dispatch_option(state);
}

}  // namespace

void run_guard(Platform& os) {
  GuardState state(os);
  if (answer_standard_option(os, PROGRAM_NAME, [&state] { show_help(state); })) return;
  run_with_error_path(state.error_path, [&state] { start_up(state); });
}

}  // namespace kw::guard
