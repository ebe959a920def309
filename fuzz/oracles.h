// What every target checks beyond "no crash": the promises the programs
// make about the configuration.
#pragma once

#include <string_view>

#include "common/config.h"
#include "common/endings.h"

namespace kw::fuzz {

// A configuration text that a program wrote is 23 lines ended by CR LF that
// read back as the same 23 items (reading drops trailing blanks).
void check_written_config(std::string_view written);

// A run of the program `of` that printed `output` and ended with `status`:
// only the refusal of a command line not understood ends as not understood,
// and a run of the tool whose output ends on an ending's message ends with
// that ending's status. (The guard's output may end on a fest-day event's
// text, which can be any line.)
void check_exit_status(EndingOf of, std::string_view output, ExitStatus status);

// A successful save of `config` wrote text that reads back as the same 23
// items (line 3 as the version the save puts there).
void check_saved_config(const ConfigFile& config, std::string_view written);

}  // namespace kw::fuzz
