// The table of endings: the manual pages' EXIT STATUS sections list exactly
// its messages under their statuses, and an ending prints its lines with the
// name given in place of its name word.
#include "common/endings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "tests/fakes/memory_platform.h"

namespace kw {
namespace {

using Listed = std::set<std::pair<int, std::string>>;

std::string without_trailing_blanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The text of a roff line as the page shows it.
std::string shown_text(const std::string& line) {
  static const std::pair<std::string, std::string> ESCAPES[] = {
      {"\\(aq", "'"}, {"\\-", "-"}, {"\\&", ""},  {"\\fI", ""},
      {"\\fB", ""},   {"\\fR", ""}, {"\\fP", ""}, {"\\e", "\\"},
  };
  std::string text = line;
  for (const auto& [escape, shown] : ESCAPES) {
    for (std::size_t at = text.find(escape); at != std::string::npos;
         at = text.find(escape, at + shown.size())) {
      text.replace(at, escape.size(), shown);
    }
  }
  return without_trailing_blanks(text);
}

// The messages of the page's EXIT STATUS section: each one a list item
// (".IP \(bu 2" and the message's line) under the ".TP" of its status.
Listed exit_status_section(const std::string& page) {
  std::ifstream in(std::string(KW_SOURCE_DIR "/man/") + page);
  EXPECT_TRUE(in) << page;
  Listed listed;
  bool in_section = false;
  int status = -1;
  std::string previous;
  for (std::string line; std::getline(in, line); previous = line) {
    if (line.starts_with(".SH ")) in_section = line == ".SH EXIT STATUS";
    if (!in_section) continue;
    if (previous == ".TP" && line.starts_with(".B ")) status = std::stoi(line.substr(3));
    if (previous == ".IP \\(bu 2") listed.emplace(status, shown_text(line));
  }
  return listed;
}

Listed table_of(EndingOf program) {
  Listed listed;
  for (const EndingRow& row : ENDINGS) {
    if (row.of != program && row.of != EndingOf::both) continue;
    std::string first_line(row.text.substr(0, row.text.find('\n')));
    listed.emplace(static_cast<int>(row.status), without_trailing_blanks(first_line));
  }
  return listed;
}

TEST(Endings, ManualPagesListEveryEndingUnderItsStatus) {
  EXPECT_EQ(exit_status_section("kronwave.1"), table_of(EndingOf::tool));
  EXPECT_EQ(exit_status_section("wavewarden.8"), table_of(EndingOf::guard));
}

TEST(Endings, EndingPrintsItsLinesWithTheNameInPlaceOfItsNameWord) {
  testing::RecordingConsole console;
  print_ending(console, Ending::file_not_found, "/cfg/FILE.krw");
  print_ending(console, Ending::command_not_understood);
  EXPECT_EQ(console.output,
            "ERROR: /cfg/FILE.krw is not found\n"
            "Invalid Parameter\nYou must read help-information first! Also Kronwave -?!\n\n");
  EXPECT_EQ(ending_text(Ending::summer_time_twice, "Europe/Amsterdam"),
            "The time zone Europe/Amsterdam keeps summer time itself; run with a fixed zone "
            "such as TZ=UTC0");
}

}  // namespace
}  // namespace kw
