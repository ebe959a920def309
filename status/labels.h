// The labels of the status view's lines, and words more than one step uses.
#pragma once

#include <string_view>

namespace kw::status {

inline constexpr std::string_view CLOCK_LABEL = "Clock";
inline constexpr std::string_view CLOCK_FILE_LABEL = "Clock file";
inline constexpr std::string_view RTC_FIELDS_LABEL = "RTC fields";
inline constexpr std::string_view UTC_LABEL = "Universal time";
inline constexpr std::string_view LOCAL_TIME_LABEL = "Local time";
inline constexpr std::string_view ZONE_LABEL = "Time zone";
inline constexpr std::string_view ADJTIME_LABEL = "adjtime";
inline constexpr std::string_view SYNCHRONIZED_LABEL = "NTP synchronized";
inline constexpr std::string_view CONFIGURATION_LABEL = "Configuration";
inline constexpr std::string_view CLOCK_TYPE_LABEL = "Line 1 (clock type)";
inline constexpr std::string_view EVENT_FILE_LABEL = "Event file";
inline constexpr std::string_view EVENT_CHECK_LABEL = "Event check";
inline constexpr std::string_view NEXT_CHANGE_LABEL = "Next change";
inline constexpr std::string_view ZONE_LINE_LABEL = "Line 12 (zone)";
inline constexpr std::string_view GUARD_LABEL = "Line 2 (guard)";
inline constexpr std::string_view UNITS_LABEL = "Units";

// What a line shows when the configuration could not be read.
inline constexpr std::string_view NOT_READ = "not read";

}  // namespace kw::status
