/*
 * Prepares configurations for the stress tests, times single runs and judges the files that runs
 * leave. The checks share one splitter, lines_of, which cuts at CR LF and marks an unfinished last
 * line, so a write cut short shows up as a wrong line. The fault functions return a text, empty
 * when nothing is wrong, so callers can count faults over many rounds.
 */
#include "tests/stress/stress_run.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/config.h"
#include "common/error_path.h"

namespace kw::stress {

namespace {

constexpr std::string_view LINE_END = "\r\n";
constexpr std::string_view LOG_HEADER_START = "Kronwave version 1.31 New log on ";
constexpr char LOG_RULE_CHAR = '*';

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty text.
std::string read_path(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "a\r\nb" gives "a" and "b<no line end>", and an empty text gives no lines. A lone CR or LF stays
// inside its line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(LINE_END, start)) != std::string::npos;
       start = end + LINE_END.size()) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

std::string without_trailing_blanks(const std::string& line) {
  std::size_t kept = line.find_last_not_of(' ');
  return kept == std::string::npos ? "" : line.substr(0, kept + 1);
}

bool is_rule(const std::string& line) {
  return !line.empty() && line.find_first_not_of(LOG_RULE_CHAR) == std::string::npos;
}

}  // namespace

std::string example_config(const std::map<int, std::string>& replaced) {
  std::vector<std::string> lines = lines_of(read_path(KW_SOURCE_DIR "/example/Kronwave.cfg"));
  // Keys count from 1. The at() throws for a line the example does not have.
  for (const auto& [n, line] : replaced) lines.at(n - 1) = line;
  std::string text;
  for (const std::string& line : lines) text += line + std::string(LINE_END);
  return text;
}

std::chrono::microseconds run_to_end(Sandbox& sandbox, const std::vector<std::string>& args) {
  auto began = std::chrono::steady_clock::now();
  sandbox.start(args);
  sandbox.wait_all();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               began);
}

std::string config_fault(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  // The count comes first: it keeps the index below in range, and it catches a doubled file, which
  // the reader would accept by taking its last group.
  if (lines.size() != CONFIG_LINES) return std::to_string(lines.size()) + " lines";
  ConfigFile read_back;
  try {
    read_back = read_config_text(text);
  } catch (const OperationFailed&) {
    return "cannot be read back";
  }
  for (int n = 1; n <= CONFIG_LINES; ++n) {
    // Reading drops trailing blanks, so they are dropped here before comparing.
    if (read_back.line(n) != without_trailing_blanks(lines[n - 1])) {
      return "line " + std::to_string(n) + " reads back as \"" + read_back.line(n) + "\"";
    }
  }
  return "";
}

std::string log_fault(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  // Four lines are the least: the header's three and one entry. A log with only a header is
  // refused.
  if (lines.size() < 4 || !is_rule(lines[0]) || !lines[1].starts_with(LOG_HEADER_START) ||
      !is_rule(lines[2])) {
    return "the log does not start with its header";
  }
  for (std::size_t i = 3; i < lines.size(); ++i) {
    if (lines[i].starts_with(LOG_HEADER_START) || is_rule(lines[i])) return "a second header";
    if (lines[i].ends_with("<no line end>")) return "a line cut short";
  }
  return "";
}

int line_count(const std::string& text) {
  return static_cast<int>(lines_of(text).size());
}

std::string config_line(const std::string& text, int n) {
  std::vector<std::string> lines = lines_of(text);
  // A line outside the text gives an empty string, so a short file becomes a mismatch in the
  // caller.
  return n >= 1 && n <= static_cast<int>(lines.size()) ? lines[n - 1] : "";
}

}  // namespace kw::stress
