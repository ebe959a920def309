// The options that programs of today answer besides their own words: --help
// and --version, each only as the command line's one argument, exactly as
// typed. The command words stay as they are: the tail is upper-cased, so
// these options are taken from the argument itself, and "--HELP" or
// "--help" with more arguments is a tail like any other.
#pragma once

#include <functional>
#include <string_view>

#include "common/platform.h"

namespace kw {

// Whether the program's one argument, exactly as typed, is --help or
// --version: a run that answers them reads no clock and no file.
bool is_standard_option(std::string_view sole_argument);

// Answers --help with `print_help` and --version with the program's name and
// the version of this system; true when the command line was one of them,
// which is all the run does.
bool answer_standard_option(Platform& os, std::string_view program_name,
                            const std::function<void()>& print_help);

}  // namespace kw
