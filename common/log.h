// The shared log: one dated line per event, appended; a missing log is
// created with a small header. The programs never read it.
#pragma once

#include <string>
#include <string_view>

#include "common/config.h"
#include "common/platform.h"

namespace kw {

inline constexpr std::string_view LOG_FILE_NAME = "Kronwave.log";
inline constexpr std::size_t TOOL_LOG_RULE_WIDTH = 67;
inline constexpr std::size_t GUARD_LOG_RULE_WIDTH = 66;

// Line 18 when it is not empty, else the log in the configuration directory.
std::string log_path(const ConfigFile& config, std::string_view config_dir);

// The date part of an entry: the tool's is month first; the guard's follows
// line 19 ("1" month first, "2" day first, else empty).
std::string log_date_part(std::string_view date_text, const ConfigFile& config, Program program);

// Appends one entry. An existing log is appended to; a missing one is
// created with its header. Returns false when the entry could not be
// written; the caller decides what that means.
[[nodiscard]] bool append_log(Platform& os, const ConfigFile& config, std::string_view config_dir,
                              Program program, std::string_view message);

}  // namespace kw
