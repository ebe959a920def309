// A temporary directory tree in which one end-to-end case runs a program:
// the configuration directory, the clock file, fake commands on PATH and the
// current directory, all removed afterwards.
#pragma once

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

  std::string initial_config;
  std::string initial_clock;

 private:
  std::vector<std::string> environment(const Case& c) const;
  void add_fake(const FakeCommand& fake) const;

  std::string root_;
};

}  // namespace kw::e2e
