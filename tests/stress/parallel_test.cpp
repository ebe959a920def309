// Runs that overlap: each round starts its runs at the same moment on fresh
// files. Whatever order they take, every run's update is kept, the clock
// moves once per change, and the log holds every entry under one header.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/stress/fixtures.h"
#include "tests/stress/stress_run.h"

namespace kw::stress {
namespace {

constexpr int TOOL_AND_GUARD_PAIRS = 200;
constexpr int TWO_TOOL_ROUNDS = 100;
constexpr int FIRST_ENTRY_ROUNDS = 100;
constexpr int FIRST_ENTRY_WRITERS = 4;
constexpr int SCANNER_ROUNDS = 40;
constexpr int SCANNER_GUARDS = 3;

constexpr int LINE_CLOCK_TYPE = 1;
// Line numbers count from 1, as config_line takes them.
constexpr int LINE_LATEST_DATE = 6;
constexpr int LINE_LATEST_TIME = 7;
constexpr const char* RECORDED_JUNE_DAY = "Latest date        = 06-01-1995";

const std::vector<std::string> GUARD_RUN = {"wavewarden", "-A"};

// The command lines of one round and the files they start from. The runs are also the order in
// which run_one_after_another takes them.
struct Round {
  std::vector<std::vector<std::string>> runs;
  std::string config;
  const char* clock;
};

// What the runs of a round leave when they run one after the other.
struct Expected {
  std::string clock;
  std::string clock_type_line;
  int log_lines = 0;
};

std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

Expected run_one_after_another(Sandbox& sandbox, const Round& round) {
  sandbox.lay_out(round.config, round.clock);
  for (const auto& args : round.runs) run_to_end(sandbox, args);
  // A missing file reads as empty text, so it shows up as a wrong value in the comparisons instead
  // of stopping the test.
  std::string config = sandbox.read("cfg/Kronwave.cfg").value_or("");
  return {sandbox.read("clocks/clock").value_or(""), config_line(config, LINE_CLOCK_TYPE),
          line_count(sandbox.read("cfg/Kronwave.log").value_or(""))};
}

// Starts the runs of the round together, waits for them, and gives what is
// wrong with what they left (empty when nothing is).
std::vector<std::string> run_together(Sandbox& sandbox, const Round& round,
                                      const Expected& expected) {
  // Fresh files in each round keep one round's damage out of the next. The files stay in place
  // after the return, so a caller can check more of them before the next layout.
  sandbox.lay_out(round.config, round.clock);
  for (const auto& args : round.runs) sandbox.start(args);
  sandbox.wait_all();

  std::vector<std::string> faults;
  std::string config = sandbox.read("cfg/Kronwave.cfg").value_or("");
  std::string fault = config_fault(config);
  if (!fault.empty()) faults.push_back("configuration: " + fault);
  if (config_line(config, LINE_CLOCK_TYPE) != expected.clock_type_line) {
    faults.push_back("line 1 is \"" + config_line(config, LINE_CLOCK_TYPE) + "\", not \"" +
                     expected.clock_type_line + "\"");
  }
  std::string clock = sandbox.read("clocks/clock").value_or("");
  if (clock != expected.clock) {
    faults.push_back("clock at " + first_line(clock) + ", not " + first_line(expected.clock));
  }
  std::string log = sandbox.read("cfg/Kronwave.log").value_or("");
  fault = log_fault(log);
  if (!fault.empty()) faults.push_back("log: " + fault);
  // Only the number of lines is compared with the serial runs, not their text. A lost entry makes
  // the log shorter even when each remaining line is whole.
  if (line_count(log) != expected.log_lines) {
    faults.push_back("log of " + std::to_string(line_count(log)) + " lines, not " +
                     std::to_string(expected.log_lines));
  }
  return faults;
}

// Counts each fault over the rounds, with the first round that showed it.
struct Tally {
  std::map<std::string, int> count;
  // Equal texts share one counter, so a fault seen in 30 rounds is one line of the summary with
  // 30x before it.
  void add(const std::vector<std::string>& faults) {
    for (const std::string& fault : faults) ++count[fault];
  }
  std::string summary() const {
    std::string text;
    for (const auto& [fault, n] : count) text += "  " + std::to_string(n) + "x " + fault + "\n";
    return text;
  }
};

// Alternates between two rounds, winter to summer and summer to winter, each with a guard run
// alongside. The serial runs come first and must show the expected change, or the overlapping
// rounds would be measured against a wrong result.
TEST(ParallelRuns, ToolChangeNextToGuardRunKeepsBothUpdates) {
  Sandbox sandbox;
  Round to_summer{{{"kronwave", "-S"}, GUARD_RUN}, config_with(WINTER_TYPE, GUARD_OFF), JUNE_NOON};
  Round to_winter{{{"kronwave", "-W"}, GUARD_RUN}, config_with(SUMMER_TYPE, GUARD_OFF), JUNE_NOON};
  Expected summer = run_one_after_another(sandbox, to_summer);
  Expected winter = run_one_after_another(sandbox, to_winter);
  ASSERT_EQ(summer.clock_type_line, SUMMER_TYPE);
  ASSERT_EQ(winter.clock_type_line, WINTER_TYPE);
  // Reads what the last serial run, the winter one, left in the sandbox.
  ASSERT_EQ(config_line(sandbox.read("cfg/Kronwave.cfg").value_or(""), LINE_LATEST_DATE),
            RECORDED_JUNE_DAY);
  // The guard's record of its run: today's date, at the time before or
  // after the tool's step.
  const std::set<std::string> recorded_times = {"Latest time        = 11:00:00",
                                                "Latest time        = 12:00:00",
                                                "Latest time        = 13:00:00"};

  Tally tally;
  for (int pair = 0; pair < TOOL_AND_GUARD_PAIRS; ++pair) {
    // Even pairs go to summer and odd ones to winter; the expected result on the next line must be
    // picked by the same test.
    const Round& round = pair % 2 == 0 ? to_summer : to_winter;
    std::vector<std::string> faults = run_together(sandbox, round, pair % 2 == 0 ? summer : winter);
    std::string config = sandbox.read("cfg/Kronwave.cfg").value_or("");
    // The day is the same in any order, but the time is not. With the clock moved from 12:00 to
    // 13:00 or to 11:00, the guard may have read it before or after the move.
    if (config_line(config, LINE_LATEST_DATE) != RECORDED_JUNE_DAY ||
        !recorded_times.contains(config_line(config, LINE_LATEST_TIME))) {
      faults.push_back("the guard's lines 6 and 7 lost");
    }
    tally.add(faults);
  }
  EXPECT_TRUE(tally.count.empty()) << TOOL_AND_GUARD_PAIRS << " pairs:\n" << tally.summary();
}

// Both runs ask for summer time from a winter configuration. The second must see the type the
// first one stored: noon then becomes 13:00, where two moves would give 14:00.
TEST(ParallelRuns, TwoSummerChangesAtOnceMoveTheClockOnce) {
  Sandbox sandbox;
  Round round{
      {{"kronwave", "-S"}, {"kronwave", "-S"}}, config_with(WINTER_TYPE, GUARD_OFF), JUNE_NOON};
  Expected expected = run_one_after_another(sandbox, round);
  // Fixes the serial result in plain numbers, so that a double move in the serial runs cannot
  // become the expected value.
  ASSERT_EQ(expected.clock, "1995-06-01 13:00:00\n");

  Tally tally;
  for (int i = 0; i < TWO_TOOL_ROUNDS; ++i) tally.add(run_together(sandbox, round, expected));
  EXPECT_TRUE(tally.count.empty()) << TWO_TOOL_ROUNDS << " rounds:\n" << tally.summary();
}

// Four guard runs meet at a log that does not exist yet. One header and the entries of all four
// must remain, so a second header or an overwritten entry changes the result.
TEST(ParallelRuns, FirstEntriesIntoAMissingLogAreAllKept) {
  Sandbox sandbox;
  Round round{std::vector<std::vector<std::string>>(FIRST_ENTRY_WRITERS, GUARD_RUN),
              config_with(SUMMER_TYPE, GUARD_ON), JUNE_NOON};
  Expected expected = run_one_after_another(sandbox, round);
  // The header alone has three lines, so a log that holds nothing else fails here and the rounds
  // cannot pass on an empty comparison.
  ASSERT_GT(expected.log_lines, FIRST_ENTRY_WRITERS) << "the runs write no entry";

  Tally tally;
  for (int i = 0; i < FIRST_ENTRY_ROUNDS; ++i) tally.add(run_together(sandbox, round, expected));
  EXPECT_TRUE(tally.count.empty())
      << FIRST_ENTRY_ROUNDS << " rounds of " << FIRST_ENTRY_WRITERS << " runs:\n"
      << tally.summary();
}

TEST(ParallelRuns, GuardRunsAtOnceStartTheScannerOnceADay) {
  Sandbox sandbox;
  // The scanner notes each start and takes a while, as a real one does.
  sandbox.write("bin/scan",
                "#!/bin/sh\necho started >> " + sandbox.path("scans") + "\nsleep 0.05\n");
  // A script needs the execute permission to be started as a program; owner_all includes it.
  std::filesystem::permissions(sandbox.path("bin/scan"), std::filesystem::perms::owner_all);
  std::string config = example_config({
      {2, GUARD_OFF},
      {10, "Birthday Day-File  ="},
      {15, "Type Date for Virus= W1234567"},
      {16, "Virus Name         = scan"},
      {17, "Logsystem          = N"},
  });
  Round round{std::vector<std::vector<std::string>>(SCANNER_GUARDS, GUARD_RUN), config, JUNE_NOON};

  Tally tally;
  for (int i = 0; i < SCANNER_ROUNDS; ++i) {
    // The script appends to this file, so starts of the round before would be counted again if it
    // stayed.
    std::filesystem::remove(sandbox.path("scans"));
    sandbox.lay_out(round.config, round.clock);
    for (const auto& args : round.runs) sandbox.start(args);
    sandbox.wait_all();
    std::string scans = sandbox.read("scans").value_or("");
    // Each start writes one line, so the line feeds are the starts. A file that was never written
    // counts as 0, which is a fault just as 2 is.
    auto starts = std::count(scans.begin(), scans.end(), '\n');
    if (starts != 1) tally.add({"the scanner started " + std::to_string(starts) + " times"});
    std::string left = sandbox.read("cfg/Kronwave.cfg").value_or("");
    // Checks the stored date too, since a single start alone does not show that the day was kept
    // in the configuration.
    if (config_line(left, LINE_LATEST_DATE) != RECORDED_JUNE_DAY) {
      tally.add({"the scanner's day is not recorded"});
    }
  }
  EXPECT_TRUE(tally.count.empty())
      << SCANNER_ROUNDS << " rounds of " << SCANNER_GUARDS << " guard runs:\n"
      << tally.summary();
}

}  // namespace
}  // namespace kw::stress
