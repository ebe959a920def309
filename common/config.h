// The configuration file Kronwave.cfg: 23 lines, each a key field of 21
// characters (a 19-character name, "=" at column 20, a blank) and a value
// from column 22. Lines are known by their position.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/platform.h"

namespace kw {

inline constexpr int CONFIG_LINES = 23;
inline constexpr std::string_view CONFIG_VERSION = "1.31";
inline constexpr std::string_view CONFIG_FILE_NAME = "Kronwave.cfg";
// The configuration directory where the environment names none.
inline constexpr std::string_view DEFAULT_CONFIG_DIR = "/etc/kronwave/";
// The guard's event file, beside the configuration.
inline constexpr std::string_view EVENT_FILE_NAME = "Kronwave.krw";
inline constexpr std::size_t KEY_FIELD_WIDTH = 21;
inline constexpr std::size_t EQUALS_COLUMN = 20;
inline constexpr std::size_t VALUE_COLUMN = 22;
// The most a configuration file may hold: far more than 23 lines of names and
// commands need. A longer file is damaged data, and no more of it is read.
inline constexpr std::size_t CONFIG_MOST_BYTES = 64 * 1024;

// Line numbers of the settings that the programs read or write.
enum ConfigLine : int {
  LINE_CLOCK_TYPE = 1,
  LINE_GUARD_SWITCH = 2,
  LINE_VERSION = 3,
  LINE_CONTROL_SWITCH = 4,
  LINE_CONTROL_DAYS = 5,
  LINE_LATEST_DATE = 6,
  LINE_LATEST_TIME = 7,
  LINE_DATE_CHANGER = 8,
  LINE_YEAR = 9,
  LINE_FEST_FILE = 10,
  LINE_FPU_TEST = 11,
  LINE_ZONE_TIME = 12,
  LINE_BOOTGATE_SWITCH = 13,
  LINE_EVENT_FILE = 14,
  LINE_VIRUS_SCHEDULE = 15,
  LINE_VIRUS_COMMAND = 16,
  LINE_LOG_SWITCH = 17,
  LINE_LOG_NAME = 18,
  LINE_DATE_TYPE = 19,
  LINE_SHARE_MODE = 23,
};

// The 23 lines as read, in order; line(n) counts from 1.
struct ConfigFile {
  std::array<std::string, CONFIG_LINES> lines;
  // The file's bytes as this run last read or wrote them.
  std::string stored_text;

  const std::string& line(int n) const { return lines[n - 1]; }
  std::string& line(int n) { return lines[n - 1]; }
};

enum class Program { tool, guard };

// The directory named by the first "KRONWAVE=" entry of the environment,
// always ending in a separator; /etc/kronwave/ when there is none.
std::string find_config_dir(System& system);

// The configuration file's name in `config_dir`.
std::string config_path(std::string_view config_dir);

// Reads the file in groups of 23 items; the last whole group counts. A group
// cut short by the end of the file, or a file of more than CONFIG_MOST_BYTES,
// fails like an unreadable file.
ConfigFile load_config(FileSystem& files, std::string_view config_dir);

// Whether the file's bytes differ from those `config` was last read from or
// written as; a file that cannot be read counts as changed.
bool config_changed(FileSystem& files, std::string_view config_dir, const ConfigFile& config);

// Lets the run lock go for `wait`, takes it again, and tells whether the
// configuration changed meanwhile (config_changed).
bool wait_unlocked(Platform& os, std::string_view config_dir, const ConfigFile& config,
                   const std::function<void()>& wait);

// Reads a configuration text (the reading rules of load_config).
ConfigFile read_config_text(std::string_view text);

// Reads an open configuration file (the reading rules of load_config).
ConfigFile read_config(InputFile& file);

// Reads the file again and again within one run, as load_config does; a text
// equal to the one read last is not parsed anew but gives the same lines.
// So does a text that `in_use` was just saved as: its lines as reading gives
// them back.
class ConfigReader {
 public:
  const ConfigFile& load(FileSystem& files, std::string_view config_dir,
                         const ConfigFile& in_use = ConfigFile{});

 private:
  bool have_read_ = false;
  ConfigFile config_;
};

// The outcome of the column test: the twentieth character of a line must be "=".
struct ColumnCheck {
  bool fatal = false;
  // The guard prints the first failing line among 10 to 18 and goes on.
  std::optional<std::string> line_to_print;
};
ColumnCheck check_config_columns(const ConfigFile& config, Program program);

// The values of line 2. It ends in "OFF" or in "ON": the tool compares it as
// stored, the guard upper-cased.
inline constexpr std::string_view GUARD_SWITCH_OFF = "OFF";
inline constexpr std::string_view GUARD_SWITCH_ON = "ON";
bool guard_switch_off(const ConfigFile& config, Program program);
bool guard_switch_on(const ConfigFile& config, Program program);

// The clock type that line 1 records: summer time where it ends in "S", as
// both programs read it; winter time otherwise.
ClockType clock_type_in(const ConfigFile& config);
// The clock type that line 1 names, read as the changes of clock type read
// it: "S" summer time, "W" winter time; nothing when it ends in neither.
std::optional<ClockType> named_clock_type(const ConfigFile& config);
// The letter that line 1 ends in for `type`.
char clock_type_letter(ClockType type);
// Line 1 rewritten to record `type`.
void record_clock_type(ConfigFile& config, ClockType type);

// The text of line n from column 22 on; empty when the line is shorter.
std::string config_value(const ConfigFile& config, int n);

// The key field that a rewritten line n gets.
std::string_view key_field(int n);
// Whether line n may carry any key field (lines 8, 11 and 20 to 22): the
// programs never write it, so its name says nothing of its place.
bool key_field_is_free(int n);

// Whether a value reads back as the same single item: no comma, CR, LF,
// Ctrl-Z or NUL in it.
bool storable_value(std::string_view value);

// Line n becomes its key field followed by `value`.
void set_config_line(ConfigFile& config, int n, std::string_view value);

// Line n becomes its key field followed by its own value.
void set_config_line_own_value(ConfigFile& config, int n);

// The file text that save_config writes: 23 lines ended by CR LF, line 3 as
// its key field and CONFIG_VERSION.
std::string config_text(const ConfigFile& config);

// Rewrites the whole file; a failure leaves the old file as it was. A text
// equal to the file's bytes as stored writes nothing; a text that would not
// read back as the same 23 items (or is longer than CONFIG_MOST_BYTES) is
// not written and fails like a write.
void save_config(FileSystem& files, std::string_view config_dir, ConfigFile& config);

}  // namespace kw
