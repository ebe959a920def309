#include <sys/stat.h>

#include <optional>
#include <vector>

#include "common/error_path.h"
#include "common/file_text.h"
#include "common/items.h"
#include "common/interrupted_change.h"
#include "linux/files/files.h"
#include "status/config_edits.h"
#include "status/default_config.h"
#include "status/labels.h"
#include "status/steps.h"

namespace kw::status {

namespace {

// Where the installation keeps the default configuration.
constexpr std::string_view DEFAULT_CONFIG_FILE = "/usr/share/kronwave/Kronwave.cfg";
// The file is read as the programs read it; the rest is never read.
constexpr std::size_t CONFIG_MOST_BYTES_READ = CONFIG_MOST_BYTES + 1;
// The name part of a key field: 19 characters and "=".
constexpr std::size_t KEY_NAME_WIDTH = EQUALS_COLUMN;

// The name of line n's key field, without its padding.
std::string key_name(int n) {
  std::string_view name = key_field(n).substr(0, KEY_NAME_WIDTH - 1);
  return std::string(name.substr(0, name.find_last_not_of(' ') + 1));
}

bool holds_key_of(const PlacedItem& item, int n) {
  return std::string_view(item.text).substr(0, KEY_NAME_WIDTH) ==
         key_field(n).substr(0, KEY_NAME_WIDTH);
}

// With one line left out, the line that is missing: the first line whose
// key field stands elsewhere, or before it a line of any key field whose
// place the next line's item took.
int missing_line(const std::vector<PlacedItem>& items) {
  int missing = static_cast<int>(items.size()) + 1;
  for (int n = 1; n <= static_cast<int>(items.size()); ++n) {
    if (!key_field_is_free(n) && !holds_key_of(items[n - 1], n)) {
      missing = n;
      break;
    }
  }
  while (missing > 1 && key_field_is_free(missing - 1) &&
         holds_key_of(items[missing - 2], missing)) {
    --missing;
  }
  return missing;
}

// The line of the installed default configuration, key field and value.
std::string default_line(int n) {
  return read_config_text(DEFAULT_CONFIG_TEXT).line(n);
}

// The inserted line goes where the missing line's successor stands now, or
// after the file's last line.
std::string insert_line_fix(const std::vector<PlacedItem>& items, int missing,
                            const std::string& path) {
  std::string line = default_line(missing) + "\\r";
  if (missing <= static_cast<int>(items.size())) {
    return sed_command(std::to_string(items[missing - 1].file_line) + "i\\" + line, path);
  }
  return sed_command("$a\\" + line, path);
}

// The lines of the file that hold a comma, from 1: where two items share a
// line.
std::vector<int> comma_lines(const std::vector<PlacedItem>& items) {
  std::vector<int> lines;
  for (std::size_t i = 1; i < items.size(); ++i) {
    int line = items[i].file_line;
    if (line == items[i - 1].file_line && (lines.empty() || lines.back() != line)) {
      lines.push_back(line);
    }
  }
  return lines;
}

// Each comma of those lines a blank: "16s/,/ /g;20s/,/ /g".
std::string commas_to_blanks(const std::vector<int>& lines) {
  std::string script;
  for (int line : lines) {
    script.append(script.empty() ? "" : ";").append(std::to_string(line)).append("s/,/ /g");
  }
  return script;
}

// "16, 20".
std::string listed(const std::vector<int>& lines) {
  std::string text;
  for (int line : lines) text.append(text.empty() ? "" : ", ").append(std::to_string(line));
  return text;
}

// A file whose items make no whole group of 23: the fault and the one edit
// that mends it.
void name_incomplete_group(StatusState& state, const std::string& path, std::string_view text) {
  std::vector<PlacedItem> items = placed_items(text);
  std::string count = path + " holds " + std::to_string(items.size()) +
                      " items where the programs read " + std::to_string(CONFIG_LINES) +
                      ", one a line";
  if (std::vector<int> lines = comma_lines(items); !lines.empty()) {
    state.report.wrong(
        count + ": a comma ends a value, and line " + listed(lines) + " of the file holds one",
        sed_command(commas_to_blanks(lines), path));
    return;
  }
  if (static_cast<int>(items.size()) == CONFIG_LINES - 1) {
    int missing = missing_line(items);
    state.report.wrong(
        count + ": line " + std::to_string(missing) + " (" + key_name(missing) + ") is missing",
        insert_line_fix(items, missing, path));
    return;
  }
  state.report.wrong(count, "compare it line by line with the default configuration " +
                                std::string(DEFAULT_CONFIG_FILE));
}

// A configuration that cannot be read, and why: its fault, not the
// directory, where the file is there.
void name_unread_configuration(StatusState& state, const std::string& failure) {
  std::string path = config_path(state.config_dir);
  LinuxFileSystem files;
  std::optional<std::string> text;
  try {
    text = read_at_most(*files.open_for_reading(path), CONFIG_MOST_BYTES_READ);
  } catch (const OperationFailed&) {
  }
  struct stat directory {};
  if (!text && ::stat(state.config_dir.c_str(), &directory) == 0 && !files.file_exists(path)) {
    state.report.wrong(failure, "copy the default configuration there (cp " +
                                    std::string(DEFAULT_CONFIG_FILE) + " " +
                                    shell_word(state.config_dir) +
                                    "), or set KRONWAVE to the configuration directory");
  } else if (!text && files.file_exists(path)) {
    state.report.wrong(failure,
                       "make it a regular file that this user may read (or run "
                       "kronwave-status as root)");
  } else if (!text) {
    state.report.wrong(failure, "set KRONWAVE to the configuration directory");
  } else if (text->size() >= CONFIG_MOST_BYTES_READ) {
    state.report.wrong(failure, "compare it line by line with the default configuration " +
                                    std::string(DEFAULT_CONFIG_FILE));
  } else {
    name_incomplete_group(state, path, *text);
  }
}

// The command that runs a program on this configuration directory.
std::string command_here(const StatusState& state, std::string_view command) {
  if (state.config_dir == DEFAULT_CONFIG_DIR) return "run " + std::string(command);
  return "run KRONWAVE=" + shell_word(state.config_dir) + " " + std::string(command);
}

constexpr std::string_view INTERRUPTED_CHANGE_LABEL = "Interrupted change";

// A change of clock type that a kill or a power cut interrupted: the next
// change settles it where the clock tells, else it waits for the command.
void show_interrupted_change(StatusState& state, LinuxFileSystem& files) {
  std::string record = change_record_path(state.config_dir);
  if (!files.file_exists(record)) return;
  state.report.show(INTERRUPTED_CHANGE_LABEL, record);
  state.report.wrong("a change of clock type was interrupted",
                     "the next change settles it where the clock tells, else " +
                         command_here(state, "wavewarden --settle S") +
                         " or --settle W, the type the clock shows");
}

}  // namespace

void read_configuration(StatusState& state) {
  LinuxFileSystem files;
  try {
    state.config = load_config(files, state.config_dir);
    state.report.show(CONFIGURATION_LABEL, config_path(state.config_dir));
    show_interrupted_change(state, files);
  } catch (const OperationFailed& failure) {
    state.report.show(CONFIGURATION_LABEL, failure.what());
    name_unread_configuration(state, failure.what());
  }
}

void show_guard(StatusState& state) {
  if (!state.config) {
    state.report.show(GUARD_LABEL, std::string(NOT_READ));
    return;
  }
  if (guard_switch_on(*state.config, Program::guard)) {
    state.report.show(GUARD_LABEL, std::string(GUARD_SWITCH_ON));
  } else if (guard_switch_off(*state.config, Program::guard)) {
    state.report.show(GUARD_LABEL, std::string(GUARD_SWITCH_OFF) + ", the guard makes no change");
    state.report.wrong("line 2 is OFF: no summer or winter change will ever be made",
                       command_here(state, "wavewarden ON"));
  } else {
    state.report.show(GUARD_LABEL, config_value(*state.config, LINE_GUARD_SWITCH));
    state.report.wrong("line 2 says neither ON nor OFF", command_here(state, "wavewarden ON"));
  }
}

}  // namespace kw::status
