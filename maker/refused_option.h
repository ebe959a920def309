// Why getopt_long refused an option, as a usage line says it; shared by the
// command lines of kronwave-krw and kronwave-status.
#pragma once

#include <string>

namespace kw::maker {

// For the option that getopt_long has just refused, returning `result` ('?',
// or ':' for a missing argument when the option string starts with ':').
std::string refused_option_reason(int result, char** argv);

}  // namespace kw::maker
