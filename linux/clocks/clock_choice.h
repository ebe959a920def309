// Which clock a run uses: KRONWAVE_CLOCK as set, or where it is not in the
// environment, the KRONWAVE_CLOCK= line of wavewarden.env in the
// configuration directory, the file the boot unit reads as well, so that a
// machine's choice is made once for both programs and every shell.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "common/platform.h"

namespace kw {

// The environment file of the configuration directory that holds the choice.
inline constexpr std::string_view CLOCK_CHOICE_FILE = "wavewarden.env";

// The choice as make_clock takes it; empty for the system clock. A choice
// that names no clock (choice_names_a_clock), and a wavewarden.env that the
// service manager would read otherwise or not at all (longer than 64 KiB,
// not UTF-8, a comment continued by a backslash), throw PlatformError with
// one line that names it; a wavewarden.env that exists but cannot be read
// fails with its reason line (the error path in force).
std::string clock_choice(System& system);

// An environment file that no choice is read from, and why.
struct EnvironmentFileRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The value of the last KRONWAVE_CLOCK= assignment of an environment file's
// text, read as systemd's EnvironmentFile= reads it (comments, quotes,
// backslashes, blanks around the name and the value); empty when none.
// A text that systemd refuses or that its versions read differently throws
// EnvironmentFileRefused.
std::string clock_choice_in(std::string_view environment_file_text);

}  // namespace kw
