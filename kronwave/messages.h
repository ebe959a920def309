// Console lines that several commands of the tool print.
#pragma once

#include <string_view>

namespace kw::tool {

// The zone label of a clock on universal time.
inline constexpr std::string_view UTC = "UTC";

}  // namespace kw::tool
