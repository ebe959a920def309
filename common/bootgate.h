// The maker's boot program, run through the command interpreter with its
// output going to a scratch file of the run's own that no other program can
// name; no file of the working directory is created, emptied or deleted.
#pragma once

#include <string>
#include <string_view>

#include "common/platform.h"

namespace kw {

inline constexpr std::string_view BOOTGATE_DISABLE = "Command /c bootgate /dis";
inline constexpr std::string_view BOOTGATE_ENABLE = "Command /c bootgate /ena";

// The last item of the scratch file, read item by item to its end (empty for
// an empty file or one of line breaks only). Output past 64 KiB is damaged
// data: the read fails (the error path in force), as one of a file that
// cannot be read.
std::string last_scratch_item(InputFile& scratch);

}  // namespace kw
