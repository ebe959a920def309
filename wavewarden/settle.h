// --settle S and --settle W: the administrator settles an interrupted change
// of clock type that no run could settle, naming the type the clock shows.
#pragma once

#include "wavewarden/guard_state.h"

namespace kw::guard {

inline constexpr std::string_view SETTLE_OPTION = "--SETTLE";

void settle_by_hand(GuardState& state);

}  // namespace kw::guard
