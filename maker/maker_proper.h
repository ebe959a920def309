// The maker proper, kronwave-krw-tzdb: where kronwave-krw finds it, from
// its own place (installed or in the build tree alike), and how it hands a
// run over to it.
#pragma once

#include "common/exit_status.h"

namespace kw::maker {

// Goes on in the maker proper with the command line `argv` as given; comes
// back only when it cannot be run, with a line on standard error and the
// exit status to end with.
ExitStatus run_maker_proper(char** argv);

}  // namespace kw::maker
