// Console texts that several steps of the guard print.
#pragma once

#include <string_view>

namespace kw::guard {

inline constexpr std::string_view CONFIG_NOT_FOUND = "Kronwave.Cfg is not found!";
inline constexpr std::string_view VERSION_WRONG = "INCORRECT VERSION!";
inline constexpr std::string_view CONFIG_UNUSABLE =
    "ERROR: Kronwave can't control your Time without Kronwave.Cfg!";
inline constexpr std::string_view LOG_NOT_WRITTEN = "ERROR: Kronwave can't open Kronwave.cfg!";

// "ERROR: " + a name + one of the endings below.
inline constexpr std::string_view ERROR_PREFIX = "ERROR: ";
inline constexpr std::string_view FILE_NOT_FOUND = " is not found";
inline constexpr std::string_view COMMAND_NOT_FOUND = " is not found.";

// What a command line of the user goes to the command interpreter as.
inline constexpr std::string_view INTERPRETER_PREFIX = "command /c ";

}  // namespace kw::guard
