#include "fuzz/oracles.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/error_path.h"
#include "fuzz/fuzz_input.h"

namespace kw::fuzz {

namespace {

constexpr std::string_view LINE_END = "\r\n";

// Reading drops a line's trailing blanks; nothing else may change.
std::string_view without_trailing_blanks(std::string_view line) {
  std::size_t kept = line.find_last_not_of(' ');
  return kept == std::string_view::npos ? std::string_view{} : line.substr(0, kept + 1);
}

std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find(LINE_END);
    if (end == std::string_view::npos) fault("a written configuration has a line without CR LF");
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + LINE_END.size());
  }
  return lines;
}

void report_text(std::string_view written) {
  std::fprintf(stderr, "written:\n%.*s\n", static_cast<int>(written.size()), written.data());
}

// The text is 23 lines that read back as themselves, less trailing blanks.
ConfigFile read_back_whole(std::string_view written) {
  std::vector<std::string_view> lines = text_lines(written);
  ConfigFile read_back;
  try {
    read_back = read_config_text(written);
  } catch (const OperationFailed&) {
    report_text(written);
    fault("a written configuration cannot be read back");
  }
  bool same = lines.size() == CONFIG_LINES;
  for (std::size_t i = 0; same && i < lines.size(); ++i) {
    same = read_back.lines[i] == without_trailing_blanks(lines[i]);
  }
  if (!same) {
    report_text(written);
    fault("a written configuration reads back as other items");
  }
  return read_back;
}

}  // namespace

void fault(std::string_view what) {
  std::fprintf(stderr, "FAULT: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

void check_written_config(std::string_view written) {
  (void)read_back_whole(written);
}

void check_saved_config(const ConfigFile& config, std::string_view written) {
  ConfigFile read_back = read_back_whole(written);
  ConfigFile expected = config;
  set_config_line(expected, LINE_VERSION, CONFIG_VERSION);
  for (int n = 1; n <= CONFIG_LINES; ++n) {
    if (read_back.line(n) != without_trailing_blanks(expected.line(n))) {
      report_text(written);
      fault("a saved configuration reads back as other items than were saved");
    }
  }
}

}  // namespace kw::fuzz
