// Runs every case of tests/e2e/cases/*.case against the built programs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/case_file.h"
#include "tests/e2e/sandbox.h"

namespace kw::e2e {

namespace {

// Binary mode keeps the CR LF ends at which with_lines_replaced splits. If the file can't be
// opened the result is an empty string, not an error.
std::string base_config() {
  std::ifstream in(KW_SOURCE_DIR "/example/Kronwave.cfg", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<Case> all_cases() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(KW_SOURCE_DIR "/tests/e2e/cases")) {
    if (entry.path().extension() == ".case") files.push_back(entry.path());
  }
  // Directory order is unspecified. Sorting keeps each case's index steady from run to run, and
  // test_name puts that index into the test's name.
  std::sort(files.begin(), files.end());
  std::vector<Case> cases;
  for (const std::string& file : files) {
    std::vector<Case> more = read_case_file(file);
    cases.insert(cases.end(), more.begin(), more.end());
  }
  return cases;
}

std::string first_line(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

class EndToEnd : public ::testing::TestWithParam<Case> {};

TEST_P(EndToEnd, LeavesWhatTheCaseExpects) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.source);
  Sandbox box;
  box.prepare(c, base_config());
  RunResult result = box.run(c);
  // A run past its limit was killed, so its wait status says nothing about the program; that is
  // ruled out before the status is taken apart. WEXITSTATUS has a meaning only once WIFEXITED
  // holds.
  ASSERT_FALSE(result.timed_out) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(result.wait_status)) << "wait status " << result.wait_status;
  EXPECT_EQ(WEXITSTATUS(result.wait_status), *c.expect_status) << "exit status";

  EXPECT_EQ(result.stdout_text, box.expand(c.expect_stdout.value_or(""))) << "standard output";
  EXPECT_EQ(result.stderr_text, box.expand(c.expect_stderr)) << "standard error";
  EXPECT_EQ(first_line(box.read("clock").value_or("")), c.expect_clock.value_or(box.initial_clock))
      << "clock";

  std::optional<std::string> config = box.read("cfg/Kronwave.cfg");
  // The first that applies wins: exact text, replaced lines, no change. A case with no-config and
  // neither expectation leaves the configuration unchecked.
  if (c.expect_config_raw) {
    EXPECT_EQ(config, box.expand(*c.expect_config_raw)) << "configuration";
  } else if (c.expect_config_lines) {
    // The lines are replaced in what prepare laid out, not in the base configuration, so a case
    // lists just what the run itself changes.
    EXPECT_EQ(config, box.expand(with_lines_replaced(box.initial_config, *c.expect_config_lines)))
        << "configuration";
  } else if (!c.no_config) {
    EXPECT_EQ(config, box.initial_config) << "configuration";
  }

  std::optional<std::string> log = box.read("cfg/Kronwave.log");
  if (c.expect_log) {
    // The placeholder makes a missing log differ from an empty one.
    EXPECT_EQ(log.value_or("<no log>"), box.expand(*c.expect_log)) << "log";
  } else {
    EXPECT_FALSE(log.has_value()) << "log: " << log.value_or("");
  }
  EXPECT_EQ(box.read("calls").value_or(""), box.expand(c.expect_calls.value_or("")))
      << "commands run";
  for (const FileBlock& file : c.expect_files) {
    EXPECT_EQ(box.read(box.expand(file.path)).value_or("<missing>"), box.expand(file.text))
        << file.path;
  }
  for (const std::string& file : c.expect_present) {
    EXPECT_TRUE(box.read(file).has_value()) << file << " should be left";
  }
  for (const std::string& file : c.expect_absent) {
    EXPECT_FALSE(std::filesystem::exists(box.path(file))) << file << " should not be left";
  }
}

std::string test_name(const ::testing::TestParamInfo<Case>& info) {
  // The case file's name first, so that a run can pick one file's cases.
  std::string source = info.param.source;
  // A source such as "a/clock.case:12" loses its line number and yields the stem "clock"; a case
  // "set +5" at index 3 then becomes "clock__set__5_3". GoogleTest takes letters, digits and
  // underscores here, and the index keeps apart names that come out alike.
  std::string stem = std::filesystem::path(source.substr(0, source.rfind(':'))).stem();
  std::string name;
  for (char ch : stem + "__" + info.param.name)
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(all_cases()), test_name);

}  // namespace
}  // namespace kw::e2e
