// Which clock a run uses: KRONWAVE_CLOCK as set, or where it is not in the
// environment, the KRONWAVE_CLOCK= line of wavewarden.env in the
// configuration directory, the file the boot unit reads as well, so that a
// machine's choice is made once for both programs and every shell.
#pragma once

#include <string>
#include <string_view>

#include "common/platform.h"

namespace kw {

// The environment file of the configuration directory that holds the choice.
inline constexpr std::string_view CLOCK_CHOICE_FILE = "wavewarden.env";

// The choice as make_clock takes it; empty for the system clock. A
// wavewarden.env that exists but cannot be read fails with its reason line
// (the error path in force).
std::string clock_choice(System& system);

// The value of the last KRONWAVE_CLOCK= line of an environment file's text
// (blank lines and lines starting with "#" or ";" are no assignments; blanks
// around the value and one pair of quotes are dropped); empty when none.
std::string clock_choice_in(std::string_view environment_file_text);

}  // namespace kw
