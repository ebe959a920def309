/*
 * Writes dated entries to the log, under the name from the configuration or a default one.
 * append_log reads the clock once, so that header and entry show the same moment, and either
 * creates the log with its header and first entry or appends one line. A failure on the way
 * becomes a false result.
 */
#include "common/log.h"

#include "common/error_path.h"
#include "common/text.h"

namespace kw {

namespace {

// The clock's date and time texts of one reading.
struct ClockTexts {
  std::string date;
  std::string time;
};

std::string entry_line(std::string_view date_part, const ClockTexts& now,
                       std::string_view message) {
  // An empty date part leaves the line starting with the blank before the time.
  return std::string(date_part) + " " + now.time + " " + std::string(message) +
         std::string(LINE_END);
}

std::string new_log_text(const ClockTexts& now, Program program, std::string_view message) {
  std::string rule(program == Program::tool ? TOOL_LOG_RULE_WIDTH : GUARD_LOG_RULE_WIDTH, '*');
  rule += LINE_END;
  std::string header = "Kronwave version " + std::string(CONFIG_VERSION) + " New log on " +
                       now.date + " at " + now.time + std::string(LINE_END);
  return rule + header + rule + entry_line(now.date, now, message);
}

}  // namespace

std::string log_path(const ConfigFile& config, std::string_view config_dir) {
  std::string name = config_value(config, LINE_LOG_NAME);
  return name.empty() ? std::string(config_dir) + std::string(LOG_FILE_NAME) : name;
}

std::string log_date_part(std::string_view date_text, const ConfigFile& config, Program program) {
  if (program == Program::tool) return std::string(date_text);
  std::string date_type = config_value(config, LINE_DATE_TYPE);
  if (date_type == "1") return std::string(date_text);
  if (date_type == "2") {
    // Day and month change places: 03-26-1995 becomes 26-03-1995.
    return std::string(chars_at(date_text, 4, 2)) + "-" + std::string(chars_at(date_text, 1, 2)) +
           "-" + std::string(chars_at(date_text, 7, 4));
  }
  return "";
}

bool append_log(Platform& os, const ConfigFile& config, std::string_view config_dir,
                Program program, std::string_view message) {
  std::string path = log_path(config, config_dir);
  // A log that names the configuration or the event file cannot be written.
  for (std::string_view shared : {CONFIG_FILE_NAME, EVENT_FILE_NAME}) {
    if (os.files.same_file(path, std::string(config_dir) + std::string(shared))) return false;
  }
  // failure_in takes the run's handler out of force, so a failing clock or file operation comes
  // back here instead of ending the program.
  return !failure_in([&] {
    ClockInstant instant = os.clock.read_instant();
    ClockTexts now{clock_date_text_of(instant), clock_time_text_of(instant)};
    // A log that another run creates meanwhile is appended to.
    if (os.files.file_exists(path) ||
        !os.files.create_file(path, new_log_text(now, program, message))) {
      std::string date_part = log_date_part(now.date, config, program);
      os.files.append_to_file(path, entry_line(date_part, now, message));
    }
  });
}

}  // namespace kw
