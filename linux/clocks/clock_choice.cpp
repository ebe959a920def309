#include "linux/clocks/clock_choice.h"

#include <cstdlib>
#include <string_view>

#include "common/config.h"
#include "linux/files/files.h"

namespace kw {

namespace {

constexpr const char* CLOCK_VARIABLE = "KRONWAVE_CLOCK";
constexpr std::string_view COMMENT_MARKS = "#;";
constexpr std::string_view BLANKS = " \t\r";
constexpr std::string_view QUOTES = "\"'";
constexpr std::size_t ENVIRONMENT_FILE_MOST_BYTES = 64 * 1024;

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(BLANKS);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(BLANKS);
  return text.substr(first, last - first + 1);
}

std::string_view unquoted(std::string_view value) {
  bool quoted = value.size() >= 2 && QUOTES.find(value.front()) != std::string_view::npos &&
                value.back() == value.front();
  return quoted ? value.substr(1, value.size() - 2) : value;
}

// The text of wavewarden.env, found as the configuration is; empty when
// there is none.
std::string environment_file_text(const std::string& name) {
  LinuxFileSystem files;
  if (!files.file_exists(name)) return "";
  return read_at_most(*files.open_for_reading(name), ENVIRONMENT_FILE_MOST_BYTES);
}

}  // namespace

std::string clock_choice_in(std::string_view text) {
  std::string choice;
  const std::string_view variable = CLOCK_VARIABLE;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || COMMENT_MARKS.find(line.front()) != std::string_view::npos) continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || trimmed(line.substr(0, equals)) != variable) continue;
    choice = unquoted(trimmed(line.substr(equals + 1)));
  }
  return choice;
}

std::string clock_choice(System& system) {
  if (const char* chosen = std::getenv(CLOCK_VARIABLE)) return chosen;
  return clock_choice_in(
      environment_file_text(find_config_dir(system) + std::string(CLOCK_CHOICE_FILE)));
}

}  // namespace kw
