// The file-name rules: "\" reads as "/", and a name that does not exist as
// written finds an existing entry that differs only in the case of ASCII
// letters, component by component.
#pragma once

#include <string>
#include <string_view>

namespace kw {

// True when the two names differ at most in the case of ASCII letters.
bool same_name_ignoring_case(std::string_view a, std::string_view b);

// The path that `name` stands for. A component with no entry of either case
// is kept as written, so the path also names a file still to be created.
std::string resolve_file_name(std::string_view name);

}  // namespace kw
