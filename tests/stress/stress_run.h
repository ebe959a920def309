// Helpers of the kill and parallel-runs tests: a sandbox of the programs'
// files (configuration directory, clock file, current directory with a
// silent bootgate on PATH), runs of the built programs started together or
// killed at a chosen moment, and the checks that hold after any outcome.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kw::stress {

// The example configuration with some lines replaced.
std::string example_config(const std::map<int, std::string>& replaced);

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  // Lays out the configuration, the event file and the clock; no log.
  void lay_out(const std::string& config, const std::string& clock_line);
  std::optional<std::string> read(const std::string& relative) const;
  void write(const std::string& relative, const std::string& text) const;
  // The names in a directory of the sandbox.
  std::set<std::string> names_in(const std::string& relative) const;

  // A program of build/bin started with this sandbox's environment; it waits
  // for release() before it runs.
  pid_t start(const std::vector<std::string>& args);
  // Lets every started program run at once.
  void release();
  // Waits for every started program; a program still running after a
  // generous limit is killed and the test fails.
  void wait_all();
  // Kills every started program with SIGKILL, then waits for it.
  void kill_all();

 private:
  std::string root_;
  std::vector<pid_t> running_;
  int gate_[2] = {-1, -1};
};

// Runs a program to its end (released at once) and gives how long it took.
std::chrono::microseconds run_to_end(Sandbox& sandbox, const std::vector<std::string>& args);

// The configuration text is whole: 23 lines ended by CR LF that read back
// as the same 23 items. Empty when whole, else what is wrong.
std::string config_fault(const std::string& text);

// The log starts with its header, holds it once, and every line is whole.
// Empty when so, else what is wrong.
std::string log_fault(const std::string& text);

// The number of lines of a text ended by CR LF.
int line_count(const std::string& text);

// Line n (from 1) of a configuration text, without its line end.
std::string config_line(const std::string& text, int n);

}  // namespace kw::stress
