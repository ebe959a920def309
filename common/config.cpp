#include "common/config.h"

#include "common/error_path.h"
#include "common/file_text.h"
#include "common/items.h"
#include "common/run_lock.h"
#include "common/text.h"

namespace kw {

namespace {

constexpr std::string_view ENVIRONMENT_NAME = "KRONWAVE=";
// Characters that no value can hold: they end an item, a line or the file.
constexpr std::string_view UNSTORABLE_CHARACTERS{",\r\n\x1a\0", 5};

// Key fields of a rewritten line. Lines 8, 11 and 20 to 22 are never
// rewritten by a program; their names only fill the table.
constexpr std::array<std::string_view, CONFIG_LINES> KEY_FIELDS = {
    "Type of Time  (S/W)= ", "Wavewarden (OFF/ON)= ", "Version            = ",
    "Controlssystem     = ", "Days Controls      = ", "Latest date        = ",
    "Latest time        = ", "Date Changer       = ", "Year               = ",
    "Birthday Day-File  = ", "FPU Test           = ", "Zone Time          = ",
    "BOOTGATE system    = ", "File KRW-system    = ", "Type Date for Virus= ",
    "Virus Name         = ", "Logsystem          = ", "Logsystem Name     = ",
    "Type Date for Fest.= ", "Reserved 1         = ", "Reserved 2         = ",
    "Reserved 3         = ", "Sharemode (Y/N)    = ",
};

bool column_ok(const ConfigFile& config, int n) {
  return char_at(config.line(n), EQUALS_COLUMN) == '=';
}

bool guard_switch_ends_in(const ConfigFile& config, std::string_view word, Program program) {
  std::string_view end = last_chars(config.line(LINE_GUARD_SWITCH), word.size());
  return program == Program::tool ? end == word : upper(end) == word;
}

std::optional<int> first_bad_line(const ConfigFile& config, int first, int last) {
  for (int n = first; n <= last; ++n) {
    if (!column_ok(config, n)) return n;
  }
  return std::nullopt;
}

// The bytes that end an item wherever they stand, so that no line holding
// one reads back as itself.
constexpr char ITEM_ENDS[] = {',', '\n', 26};  // comma, line feed, Ctrl-Z

// Whether a line written and ended by CR LF reads back as the same single
// item: reading skips leading blanks, tabs and empty lines, ends an item at a
// comma, a line feed or a Ctrl-Z, and drops only trailing blanks (a carriage
// return without a line feed stays in the item). So a line reads back unless
// it is empty, starts with a blank or a tab, or holds one of those ends.
bool line_reads_back(std::string_view line) {
  if (line.empty() || line.front() == ' ' || line.front() == '\t') return false;
  for (char end : ITEM_ENDS) {
    if (line.find(end) != std::string_view::npos) return false;
  }
  return true;
}

// Whether the text config_text writes reads as the same 23 lines, one item
// each (line 3, the key field and this version, always does).
bool reads_back(const ConfigFile& config) {
  for (int n = 1; n <= CONFIG_LINES; ++n) {
    if (n != LINE_VERSION && !line_reads_back(config.line(n))) return false;
  }
  return true;
}

// The lines that reading config_text(config) gives when every line reads
// back: each line without its trailing blanks, line 3 as written.
ConfigFile as_read_back(const ConfigFile& config) {
  ConfigFile read;
  for (int n = 1; n <= CONFIG_LINES; ++n) {
    std::string_view line = config.line(n);
    std::size_t kept = line.find_last_not_of(' ');
    read.line(n) = line.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
  }
  read.line(LINE_VERSION) = std::string(key_field(LINE_VERSION)) + std::string(CONFIG_VERSION);
  return read;
}

ConfigFile read_config_items(ItemReader& reader) {
  ConfigFile config;
  while (!reader.at_end()) {
    for (std::string& line : config.lines) {
      std::optional<std::string> item = reader.next_item();
      if (!item) operation_failed("the configuration ends inside a group");
      line = std::move(*item);
    }
  }
  return config;
}

// A configuration text longer than the bound is damaged data.
void require_within_bound(std::string_view text) {
  if (text.size() > CONFIG_MOST_BYTES) {
    operation_failed("the configuration holds more than " + std::to_string(CONFIG_MOST_BYTES) +
                     " bytes");
  }
}

// Every byte of the file up to the bound: the configuration is read to its
// end, and its bytes are kept to tell a change by another run. A longer
// file is read no further than one byte past the bound.
std::string bounded_text(InputFile& file) {
  std::string text = read_at_most(file, CONFIG_MOST_BYTES + 1);
  require_within_bound(text);
  return text;
}

// The configuration file's bytes.
std::string stored_bytes(FileSystem& files, std::string_view config_dir) {
  std::unique_ptr<InputFile> file = files.open_for_reading(config_path(config_dir));
  return bounded_text(*file);
}

}  // namespace

std::string find_config_dir(System& system) {
  for (int n = 1;; ++n) {
    std::string entry = system.environment_entry(n);
    if (entry.empty()) return std::string(DEFAULT_CONFIG_DIR);
    if (first_chars(entry, ENVIRONMENT_NAME.size()) != ENVIRONMENT_NAME) continue;
    std::string value = entry.substr(ENVIRONMENT_NAME.size());
    if (value.empty()) return std::string(DEFAULT_CONFIG_DIR);
    char last = value.back();
    return last == '/' || last == '\\' ? value : value + "/";
  }
}

std::string config_path(std::string_view config_dir) {
  return std::string(config_dir) + std::string(CONFIG_FILE_NAME);
}

ConfigFile read_config_text(std::string_view text) {
  require_within_bound(text);
  ItemReader reader(text);
  ConfigFile config = read_config_items(reader);
  config.stored_text = std::string(text);
  return config;
}

ConfigFile read_config(InputFile& file) {
  return read_config_text(bounded_text(file));
}

ConfigFile load_config(FileSystem& files, std::string_view config_dir) {
  return read_config_text(stored_bytes(files, config_dir));
}

bool wait_unlocked(Platform& os, std::string_view config_dir, const ConfigFile& config,
                   const std::function<void()>& wait) {
  os.run_lock.release();
  wait();
  os.run_lock.take(config_dir);
  return config_changed(os.files, config_dir, config);
}

bool config_changed(FileSystem& files, std::string_view config_dir, const ConfigFile& config) {
  // A configuration that cannot be read any more has changed too.
  bool changed = true;
  ignore_failure([&] { changed = stored_bytes(files, config_dir) != config.stored_text; });
  return changed;
}

const ConfigFile& ConfigReader::load(FileSystem& files, std::string_view config_dir,
                                     const ConfigFile& in_use) {
  std::string text = stored_bytes(files, config_dir);
  if (have_read_ && text == config_.stored_text) return config_;
  if (text == in_use.stored_text && reads_back(in_use) && config_text(in_use) == text) {
    config_ = as_read_back(in_use);
    config_.stored_text = std::move(text);
  } else {
    config_ = read_config_text(text);
  }
  have_read_ = true;
  return config_;
}

ColumnCheck check_config_columns(const ConfigFile& config, Program program) {
  ColumnCheck check;
  if (program == Program::tool) {
    check.fatal = first_bad_line(config, 1, CONFIG_LINES).has_value();
    return check;
  }
  if (first_bad_line(config, 1, 9)) {
    check.fatal = true;
    return check;
  }
  if (std::optional<int> bad = first_bad_line(config, 10, 18))
    check.line_to_print = config.line(*bad);
  check.fatal = first_bad_line(config, 19, CONFIG_LINES).has_value();
  return check;
}

bool guard_switch_off(const ConfigFile& config, Program program) {
  return guard_switch_ends_in(config, GUARD_SWITCH_OFF, program);
}

bool guard_switch_on(const ConfigFile& config, Program program) {
  return guard_switch_ends_in(config, GUARD_SWITCH_ON, program);
}

namespace {
constexpr char SUMMER_LETTER = 'S';
constexpr char WINTER_LETTER = 'W';
}  // namespace

ClockType clock_type_in(const ConfigFile& config) {
  return last_char(config.line(LINE_CLOCK_TYPE)) == SUMMER_LETTER ? ClockType::summer
                                                                  : ClockType::winter;
}

std::optional<ClockType> named_clock_type(const ConfigFile& config) {
  switch (last_char(config.line(LINE_CLOCK_TYPE))) {
    case SUMMER_LETTER:
      return ClockType::summer;
    case WINTER_LETTER:
      return ClockType::winter;
    default:
      return std::nullopt;
  }
}

char clock_type_letter(ClockType type) {
  return type == ClockType::summer ? SUMMER_LETTER : WINTER_LETTER;
}

void record_clock_type(ConfigFile& config, ClockType type) {
  set_config_line(config, LINE_CLOCK_TYPE, std::string(1, clock_type_letter(type)));
}

std::string config_value(const ConfigFile& config, int n) {
  return std::string(chars_at(config.line(n), VALUE_COLUMN));
}

std::string_view key_field(int n) {
  return KEY_FIELDS[n - 1];
}

bool key_field_is_free(int n) {
  return n == LINE_DATE_CHANGER || n == LINE_FPU_TEST ||
         (n > LINE_DATE_TYPE && n < LINE_SHARE_MODE);
}

bool storable_value(std::string_view value) {
  return value.find_first_of(UNSTORABLE_CHARACTERS) == std::string_view::npos;
}

void set_config_line(ConfigFile& config, int n, std::string_view value) {
  config.line(n) = std::string(key_field(n)) + std::string(value);
}

void set_config_line_own_value(ConfigFile& config, int n) {
  set_config_line(config, n, config_value(config, n));
}

std::string config_text(const ConfigFile& config) {
  std::string text;
  for (int n = 1; n <= CONFIG_LINES; ++n) {
    if (n == LINE_VERSION) {
      text += key_field(n);
      text += CONFIG_VERSION;
    } else {
      text += config.line(n);
    }
    text += LINE_END;
  }
  return text;
}

void save_config(FileSystem& files, std::string_view config_dir, ConfigFile& config) {
  std::string text = config_text(config);
  if (text == config.stored_text) return;
  std::string path = config_path(config_dir);
  if (!reads_back(config) || text.size() > CONFIG_MOST_BYTES) {
    operation_failed(path + ": the text would not read back");
  }
  files.replace_file(path, text);
  config.stored_text = std::move(text);
}

}  // namespace kw
