/*
 * Reads the letter after the option word and passes that clock type to settle_change_as, ending
 * the run when either step fails.
 */
#include "wavewarden/settle.h"

#include "common/interrupted_change.h"
#include "wavewarden/guard_steps.h"

namespace kw::guard {

void settle_by_hand(GuardState& state) {
  reload_config(state);
  require_version(state);
  std::string_view named = std::string_view(state.tail).substr(SETTLE_OPTION.size());
  std::size_t first = named.find_first_not_of(' ');
  named = first == std::string_view::npos ? std::string_view() : named.substr(first);
  std::optional<ClockType> type;
  for (ClockType each : {ClockType::summer, ClockType::winter}) {
    // The rest must be exactly one character: "--SETTLE  S" gives S, while "--SETTLE SW" and
    // "--SETTLE" alone leave type empty.
    if (named.size() == 1 && named[0] == clock_type_letter(each)) type = each;
  }
  if (!type) end_with(state, Ending::option_not_understood);
  if (!settle_change_as(state.os, state.config_dir, state.config, Program::guard, *type)) {
    end_with(state, Ending::nothing_to_settle);
  }
}

}  // namespace kw::guard
