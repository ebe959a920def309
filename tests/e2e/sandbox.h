// A temporary directory tree in which the tests run the built programs: the
// configuration directory, the clock file, fake commands on PATH (a silent
// bootgate from the start) and the current directory, all removed
// afterwards. An end-to-end case runs one program to its end and keeps what
// it printed; the kill and parallel-runs tests start programs together,
// release them at once, and kill or signal them at a chosen moment.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

#include "tests/e2e/case_file.h"

namespace kw::e2e {

// A configuration text (CR LF lines) with lines n (from 1) replaced.
std::string with_lines_replaced(const std::string& text,
                                const std::vector<std::pair<int, std::string>>& replaced);

struct RunResult {
  std::string stdout_text;
  std::string stderr_text;
  bool timed_out = false;
  int wait_status = 0;  // as waitpid gives it
};

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  // Lays out everything the case asks for before the run.
  void prepare(const Case& c, const std::string& base_config);
  // Runs the case's program with the sandbox's environment.
  RunResult run(const Case& c) const;

  // "$ROOT" replaced by the sandbox root.
  std::string expand(const std::string& text) const;
  // The file's bytes, or nothing when it does not exist.
  std::optional<std::string> read(const std::string& relative) const;
  void write(const std::string& relative, const std::string& text, bool executable = false) const;

  // The names in a directory of the sandbox.
  std::set<std::string> names_in(const std::string& relative) const;

  // Lays out `config`, the example event file and a clock file in clocks/
  // holding `clock_line`, the old ones removed; no log.
  void lay_out(const std::string& config, const std::string& clock_line);

  // A program of the build started with the sandbox's environment (`env`
  // entries added or replacing), its output let go; it waits for release()
  // before it runs.
  pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  // Lets every started program run at once.
  void release();
  // Waits for every started program; a program still running after a
  // generous limit is killed, and the wait throws.
  void wait_all();
  // Kills every started program with SIGKILL, then waits for it.
  void kill_all();

  std::string initial_config;
  std::string initial_clock;

 private:
  std::vector<std::string> environment(const Case& c) const;
  void add_fake(const FakeCommand& fake) const;

  std::string root_;
  std::string clock_file_ = "clock";
  std::vector<pid_t> running_;
  int gate_[2] = {-1, -1};
};

}  // namespace kw::e2e
