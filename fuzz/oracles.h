// What every target checks beyond "no crash": the promises the programs
// make about the configuration.
#pragma once

#include <string_view>

#include "common/config.h"

namespace kw::fuzz {

// A configuration text that a program wrote is 23 lines ended by CR LF that
// read back as the same 23 items (reading drops trailing blanks).
void check_written_config(std::string_view written);

// A successful save of `config` wrote text that reads back as the same 23
// items (line 3 as the version the save puts there).
void check_saved_config(const ConfigFile& config, std::string_view written);

}  // namespace kw::fuzz
