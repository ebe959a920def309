// kill -9 at random moments of runs that rewrite the configuration, set the
// clock and write the log: whatever the moment, the configuration is the old
// or the new one (line by line) and whole, the clock file holds the old or the new instant,
// a log starts with its header, and after the next run no temporary file is
// left.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "tests/stress/fixtures.h"
#include "tests/stress/stress_run.h"

namespace kw::stress {
namespace {

constexpr int KILLS_PER_RUN = 100;
constexpr std::chrono::microseconds LATEST_KILL = std::chrono::milliseconds(20);

struct KilledRun {
  const char* name;
  std::vector<std::string> args;
  std::string config;
  const char* clock;
};

void PrintTo(const KilledRun& run, std::ostream* out) {
  *out << run.name;
}

// What a run left, and the faults seen so far with one round of each.
struct Findings {
  std::map<std::string, int> count;
  std::map<std::string, int> first_round;

  std::map<std::string, std::string> first_example;

  void add(const std::string& fault, int round) {
    if (++count[fault] == 1) first_round[fault] = round;
  }
  void example(const std::string& fault, const std::string& text) {
    first_example.emplace(fault, text);
  }
  std::string summary() const {
    std::string text;
    for (const auto& [fault, n] : count) {
      text += "  " + std::to_string(n) + "x " + fault + " (first in round " +
              std::to_string(first_round.at(fault)) + ")";
      if (first_example.contains(fault)) text += ", such as " + first_example.at(fault);
      text += "\n";
    }
    return text;
  }
};

bool subset(const std::set<std::string>& names, const std::set<std::string>& allowed,
            std::string* extra) {
  for (const std::string& name : names) {
    if (!allowed.contains(name)) {
      *extra = name;
      return false;
    }
  }
  return true;
}

// Each line is the old one or the new one: a run that rewrites the file
// more than once may be killed between its rewrites.
bool lines_old_or_new(const std::string& config, const std::string& old_config,
                      const std::string& new_config) {
  for (int n = 1; n <= line_count(old_config); ++n) {
    std::string line = config_line(config, n);
    if (line != config_line(old_config, n) && line != config_line(new_config, n)) return false;
  }
  return line_count(config) == line_count(old_config);
}

class KillTest : public ::testing::TestWithParam<KilledRun> {};

TEST_P(KillTest, LeavesOldOrNewWholeFilesAndNoTemporaryFile) {
  const KilledRun& run = GetParam();
  Sandbox sandbox;
  const std::string old_clock = std::string(run.clock) + "\n";

  // A run to its end, and a second one, show the new files and every name
  // that the runs leave on purpose.
  sandbox.lay_out(run.config, run.clock);
  std::chrono::microseconds whole_run = run_to_end(sandbox, run.args);
  const std::string new_config = sandbox.read("cfg/Kronwave.cfg").value_or("");
  const std::string new_clock = sandbox.read("clocks/clock").value_or("");
  ASSERT_NE(new_config, run.config) << "the run changes nothing to kill";
  ASSERT_NE(new_clock, old_clock) << "the run does not set the clock";
  run_to_end(sandbox, run.args);
  const std::set<std::string> kept_in_cfg = sandbox.names_in("cfg");
  const std::set<std::string> kept_in_clocks = sandbox.names_in("clocks");

  // Half of the moments fall within the length of a whole run, so that most
  // kills land while the program works; the others anywhere up to 20 ms.
  std::mt19937 random(20261221);
  Findings findings;
  for (int round = 0; round < KILLS_PER_RUN; ++round) {
    auto latest = round % 2 == 0 ? LATEST_KILL : whole_run;
    std::uniform_int_distribution<long> moment(0, latest.count());
    sandbox.lay_out(run.config, run.clock);
    sandbox.start(run.args);
    sandbox.release();
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    sandbox.kill_all();

    std::optional<std::string> config = sandbox.read("cfg/Kronwave.cfg");
    if (!config) {
      findings.add("configuration gone", round);
    } else if (!lines_old_or_new(*config, run.config, new_config)) {
      findings.add("configuration neither old nor new", round);
    } else if (std::string fault = config_fault(*config); !fault.empty()) {
      findings.add("configuration after the kill: " + fault, round);
    }
    std::optional<std::string> clock = sandbox.read("clocks/clock");
    if (!clock || clock->empty()) {
      findings.add("clock file empty or gone", round);
    } else if (*clock != old_clock && *clock != new_clock) {
      findings.add("clock file neither old nor new", round);
    }
    if (std::optional<std::string> log = sandbox.read("cfg/Kronwave.log")) {
      std::string fault = log_fault(*log);
      if (!fault.empty()) findings.add("log after the kill: " + fault, round);
    }

    run_to_end(sandbox, run.args);
    std::string extra;
    if (!subset(sandbox.names_in("cfg"), kept_in_cfg, &extra) ||
        !subset(sandbox.names_in("clocks"), kept_in_clocks, &extra)) {
      findings.add("a temporary file left after the next run", round);
      findings.example("a temporary file left after the next run", extra);
    }
    std::string fault = config_fault(sandbox.read("cfg/Kronwave.cfg").value_or(""));
    if (!fault.empty()) findings.add("configuration after the next run: " + fault, round);
    if (std::optional<std::string> log = sandbox.read("cfg/Kronwave.log")) {
      fault = log_fault(*log);
      if (!fault.empty()) findings.add("log after the next run: " + fault, round);
    }
  }
  EXPECT_TRUE(findings.count.empty()) << KILLS_PER_RUN << " kills of " << run.name << ":\n"
                                      << findings.summary();
}

INSTANTIATE_TEST_SUITE_P(Runs, KillTest,
                         ::testing::Values(KilledRun{"kronwave -S",
                                                     {"kronwave", "-S"},
                                                     config_with(WINTER_TYPE, GUARD_OFF),
                                                     JUNE_NOON},
                                           KilledRun{"kronwave -W",
                                                     {"kronwave", "-W"},
                                                     config_with(SUMMER_TYPE, GUARD_OFF),
                                                     JUNE_NOON},
                                           KilledRun{"wavewarden -A on the spring change day",
                                                     {"wavewarden", "-A"},
                                                     config_with(WINTER_TYPE, GUARD_ON),
                                                     SPRING_CHANGE_HOUR}),
                         [](const ::testing::TestParamInfo<KilledRun>& param) {
                           std::string name;
                           for (const std::string& arg : param.param.args) {
                             for (char c : arg) {
                               if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                           }
                           return name;
                         });

}  // namespace
}  // namespace kw::stress
