// The clock fields as the tool's commands share them: reading the clock once,
// testing a field argument, stepping an hour or a minute with every carry,
// setting the clock, and the two reports of old and new date and time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/calendar.h"
#include "common/clock_setting.h"
#include "common/clock_step.h"
#include "kronwave/tool_state.h"

namespace kw::tool {

// Limits of check_field: a field passes when it sorts before its limit.
inline constexpr std::string_view HOUR_LIMIT = "24";
inline constexpr std::string_view MINUTE_LIMIT = "60";
inline constexpr std::string_view DAY_LIMIT = "32";
inline constexpr std::string_view MONTH_LIMIT = "13";

// The clock read once when a command starts: the instant and its date and
// time fields.
ClockReading read_clock(ToolState& state);
// The reading a setting of a field starts from: also an RTC that holds no
// valid time can be set.
ClockReading read_clock_to_set(ToolState& state);

// A two-character field, with a zero put in front of one that sorts before
// "10" (other than "01" to "09"), or nothing when it does not sort before
// `limit`.
std::optional<std::string> check_field(std::string_view field, std::string_view limit);

// The failure step of the field commands: the error line, then finish; the
// clock is left alone.
[[noreturn]] void time_not_right(ToolState& state);

// A refused calendar step: its line, then finish.
[[noreturn]] void step_refused(ToolState& state);

enum class Direction { forward, back };

// One hour or one minute forward or back, carried into the date and the year.
std::optional<Moment> hour_step(const Moment& moment, Direction direction);
std::optional<Moment> minute_step(const Moment& moment, Direction direction);

// Saves the configuration that records a clock step; when the rewrite fails,
// the step is taken back before the error path in force runs.
void save_step_record(ToolState& state, const ClockStep& step);

// "OLD Date      : " and the other wide labels, one line each.
void report_wide(ToolState& state, std::string_view old_date, std::string_view old_time,
                 std::string_view new_date, std::string_view new_time);

// An empty line, then "OLD date: " and the other short labels.
void report_short(ToolState& state, std::string_view old_date, std::string_view old_time,
                  std::string_view new_date, std::string_view new_time);

}  // namespace kw::tool
