// Texts that several steps of the guard share.
#pragma once

#include <string_view>

namespace kw::guard {

// What a command line of the user goes to the command interpreter as.
inline constexpr std::string_view INTERPRETER_PREFIX = "command /c ";

}  // namespace kw::guard
