// Runs the built kronwave-krw in a sandbox of its own and gives what it left.
#pragma once

#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/e2e/sandbox.h"

namespace kw::maker_test {

struct MakerRun {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, -1 when the program did not exit
};

inline MakerRun run_maker(const e2e::Sandbox& sandbox, std::vector<std::string> args,
                          std::vector<std::string> env = {}) {
  e2e::Case c;
  c.args = {"kronwave-krw"};
  c.args.insert(c.args.end(), args.begin(), args.end());
  c.env = std::move(env);
  e2e::RunResult result = sandbox.run(c);
  int status = WIFEXITED(result.wait_status) ? WEXITSTATUS(result.wait_status) : -1;
  return {result.stdout_text, result.stderr_text, status};
}

}  // namespace kw::maker_test
