/*
 * Turns a broken promise into a crash that the fuzzer can report: a check either returns or ends
 * in fault, which prints a message and aborts. The configuration checks parse the written text
 * again with read_config_text and compare the result with the raw lines, and for a save also with
 * the items that were saved. The exit status check looks up which endings' messages the output
 * finishes on and compares their statuses with the run's.
 */
#include "fuzz/oracles.h"

#include <algorithm>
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
  // Only spaces count as blanks; a line of nothing else becomes empty.
  std::size_t kept = line.find_last_not_of(' ');
  return kept == std::string_view::npos ? std::string_view{} : line.substr(0, kept + 1);
}

// The lines are views into `text`, so they must not outlive it. Empty text gives no lines.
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
  // A wrong line count skips the loop, so read_back.lines is indexed only below CONFIG_LINES.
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

// The last `count` lines of `output`, each with its "\n"; all of it when it
// has fewer.
std::string_view last_lines(std::string_view output, std::size_t count) {
  std::size_t start = output.size();
  for (std::size_t n = 0; n < count && start > 0; ++n) {
    // Searching from start - 2 steps over the "\n" that ends the current line: in "a\nb\n" the
    // first round looks back from index 2, finds the "\n" at 1 and leaves "b\n".
    std::size_t end_before = start >= 2 ? output.rfind('\n', start - 2) : std::string_view::npos;
    start = end_before == std::string_view::npos ? 0 : end_before + 1;
  }
  return output.substr(start);
}

// Whether `output` ends on the row's message, its name word standing for any
// text of the line.
bool ends_on(std::string_view output, const EndingRow& row) {
  std::string text = std::string(row.text) + "\n";
  std::string_view last =
      last_lines(output, static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  if (row.name_word.empty()) return last == text;
  // The name word must occur in the row's text, as both cuts are made around it.
  std::size_t at = text.find(row.name_word);
  std::string_view before = std::string_view(text).substr(0, at);
  std::string_view after = std::string_view(text).substr(at + row.name_word.size());
  // The size test keeps the two halves from overlapping: with "ab" before and "ba" after, "aba"
  // would otherwise pass.
  return last.size() >= before.size() + after.size() && last.starts_with(before) &&
         last.ends_with(after);
}

}  // namespace

void check_exit_status(EndingOf of, std::string_view output, ExitStatus status) {
  // Several rows can match the same output, so the flags gather over all of them, and one matching
  // row with the run's status is enough.
  bool ends_on_a_message = false;
  bool ends_on_its_status = false;
  bool ends_on_a_refusal_of_the_command_line = false;
  for (const EndingRow& row : ENDINGS) {
    if ((row.of != of && row.of != EndingOf::both) || !ends_on(output, row)) continue;
    ends_on_a_message = true;
    ends_on_its_status = ends_on_its_status || row.status == status;
    ends_on_a_refusal_of_the_command_line =
        ends_on_a_refusal_of_the_command_line || row.status == ExitStatus::not_understood;
  }
  if (status == ExitStatus::not_understood && !ends_on_a_refusal_of_the_command_line) {
    fault("a run that refused no command line ended as not understood");
  }
  if (of == EndingOf::tool && ends_on_a_message && !ends_on_its_status) {
    fault("a run that ended on a message ended with another status than the message's");
  }
}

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
    // The expected item is trimmed too, because reading drops trailing blanks: an item saved as "J
    // " must come back as "J".
    if (read_back.line(n) != without_trailing_blanks(expected.line(n))) {
      report_text(written);
      fault("a saved configuration reads back as other items than were saved");
    }
  }
}

}  // namespace kw::fuzz
