// Console lines that several commands of the tool print.
#pragma once

#include <string_view>

namespace kw::tool {

// A field argument that fails its test (the text ends in a blank).
inline constexpr std::string_view TIME_NOT_RIGHT = "ERROR: Time is not right! ";
// A calendar step that the tool's limits refuse.
inline constexpr std::string_view CANT_MAKE_TIME = "KRONWAVE can't make your time!";
// A clock type in line 1 that is neither S nor W.
inline constexpr std::string_view DATA_BAD_1 =
    "Error: Data of Kronwave.cfg is BAD! Also Kronwave or/and Wavewarden DON'T";
inline constexpr std::string_view DATA_BAD_2 = "       work!";
inline constexpr std::string_view CTRL_C_ECHO = "^C";
// The zone label of a clock on universal time.
inline constexpr std::string_view UTC = "UTC";

}  // namespace kw::tool
