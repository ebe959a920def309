// kronwave-krw --through killed at random moments. A SIGTERM leaves every
// year's file as it was or every one new, and no temporary file; a SIGKILL
// leaves each file old or new and whole, and the next run removes what the
// killed one left.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/stress/stress_run.h"

namespace kw::stress {
namespace {

constexpr int KILLS_PER_SIGNAL = 50;
// Even rounds kill between 0 and 20000 microseconds after the release, however long a whole run
// takes.
constexpr std::chrono::microseconds LATEST_KILL = std::chrono::milliseconds(20);
constexpr int FIRST_YEAR = 2027;
constexpr int LAST_YEAR = 2037;
// The directory is a relative path, and the checks look for it under the sandbox's cwd.
const std::vector<std::string> MAKER_RUN = {
    "kronwave-krw", "--through",        std::to_string(LAST_YEAR), "--directory",
    "krw",          "Europe/Amsterdam", std::to_string(FIRST_YEAR)};

std::string file_of(int year) {
  return "Kronwave-" + std::to_string(year) + ".krw";
}

// Every other year has an old file to replace; the others are new.
bool has_old_file(int year) {
  // Of the years 2027 to 2037, the six odd ones have an old file and the five even ones have none.
  return year % 2 == 1;
}

std::string old_text(int year) {
  return "old " + std::to_string(year) + "\r\n";
}

// Empties the directory first, so that nothing left by the round before, temporary file or new
// year file, counts in this one.
void lay_out_old_files(Sandbox& sandbox) {
  std::filesystem::remove_all(sandbox.path("cwd/krw"));
  std::filesystem::create_directory(sandbox.path("cwd/krw"));
  for (int year = FIRST_YEAR; year <= LAST_YEAR; ++year) {
    if (has_old_file(year)) sandbox.write("cwd/krw/" + file_of(year), old_text(year));
  }
}

// How many files are new and how many as before; a file of neither kind is
// a fault.
struct Outcome {
  int new_files = 0;
  int as_before = 0;
  std::string fault;
};

Outcome look_at_files(const Sandbox& sandbox, const std::map<int, std::string>& new_texts) {
  Outcome outcome;
  for (int year = FIRST_YEAR; year <= LAST_YEAR; ++year) {
    std::optional<std::string> text = sandbox.read("cwd/krw/" + file_of(year));
    // An absent file is an empty optional and equals no string. For 2028 it therefore counts as
    // before, while an empty or half-written 2028 file matches neither branch and is a fault.
    if (text == new_texts.at(year)) {
      ++outcome.new_files;
    } else if (has_old_file(year) ? text == old_text(year) : !text) {
      ++outcome.as_before;
    } else {
      outcome.fault = file_of(year) + " is neither old nor new";
    }
  }
  return outcome;
}

std::set<std::string> year_files() {
  std::set<std::string> names;
  for (int year = FIRST_YEAR; year <= LAST_YEAR; ++year) names.insert(file_of(year));
  return names;
}

class MakerKill : public ::testing::TestWithParam<int> {};

// A first undisturbed run gives both the reference texts and the longest delay. Each round then
// lays out the old files, kills a run after a random delay, compares what is left with the
// references, and lets another run finish over it. The comparison relies on the maker writing the
// same bytes on each run.
TEST_P(MakerKill, LeavesOldOrNewFilesAndNoTemporaryFileAfterTheNextRun) {
  const int signal = GetParam();
  Sandbox sandbox;
  lay_out_old_files(sandbox);
  std::chrono::microseconds whole_run = run_to_end(sandbox, MAKER_RUN);
  std::map<int, std::string> new_texts;
  for (int year = FIRST_YEAR; year <= LAST_YEAR; ++year) {
    new_texts[year] = sandbox.read("cwd/krw/" + file_of(year)).value_or("");
  }
  // Stops here if a year's file is missing, since its reference text would be the empty string.
  ASSERT_EQ(sandbox.names_in("cwd/krw"), year_files());

  // The fixed seed repeats the same random sequence, though the delays of odd rounds still scale
  // with the measured run.
  std::mt19937 random(20270101);
  std::map<std::string, int> faults;
  for (int round = 0; round < KILLS_PER_SIGNAL; ++round) {
    auto latest = round % 2 == 0 ? LATEST_KILL : whole_run;
    std::uniform_int_distribution<long> moment(0, latest.count());
    lay_out_old_files(sandbox);
    pid_t maker = sandbox.start(MAKER_RUN);
    // The delay counts from the release, so this must come before the sleep.
    sandbox.release();
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(maker, signal);
    sandbox.wait_all();

    Outcome outcome = look_at_files(sandbox, new_texts);
    if (!outcome.fault.empty()) ++faults[outcome.fault];
    std::set<std::string> names = sandbox.names_in("cwd/krw");
    std::set<std::string> all = year_files();
    // std::includes needs sorted ranges, which the sets give. A subset is enough here, because the
    // even years may rightly be absent after a kill.
    bool only_year_files = std::includes(all.begin(), all.end(), names.begin(), names.end());
    // SIGKILL cannot be caught, so only the other signal must give all or nothing: 11 new and 0 as
    // before, or 0 and 11.
    if (signal != SIGKILL) {
      if (outcome.new_files != 0 && outcome.as_before != 0) ++faults["some years new, some not"];
      if (!only_year_files) ++faults["a name left besides the years' files"];
    }
    run_to_end(sandbox, MAKER_RUN);
    if (sandbox.names_in("cwd/krw") != year_files()) ++faults["a name left after the next run"];
  }
  std::string summary;
  for (const auto& [fault, n] : faults) summary += "  " + std::to_string(n) + "x " + fault + "\n";
  EXPECT_TRUE(faults.empty()) << KILLS_PER_SIGNAL << " kills by signal " << signal << ":\n"
                              << summary;
}

INSTANTIATE_TEST_SUITE_P(Signals, MakerKill, ::testing::Values(SIGTERM, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& param) {
                           // Any value but SIGKILL is named SIGTERM, so a third signal needs its
                           // own name here, as test names must be unique.
                           return std::string(param.param == SIGKILL ? "SIGKILL" : "SIGTERM");
                         });

}  // namespace
}  // namespace kw::stress
