// The maker's boot program, run through the command interpreter with its
// output redirected into the scratch file "test" in the current directory.
#pragma once

#include <string>
#include <string_view>

#include "common/platform.h"

namespace kw {

inline constexpr std::string_view SCRATCH_FILE = "test";
inline constexpr std::string_view BOOTGATE_DISABLE = "Command /c bootgate /dis > test";
inline constexpr std::string_view BOOTGATE_ENABLE = "Command /c bootgate /ena > test";

// The last item of the scratch file, read item by item to its end (empty for
// an empty file or one of line breaks only).
std::string last_scratch_item(InputFile& scratch);

}  // namespace kw
