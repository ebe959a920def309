// End-to-end cases as data: each .case file holds cases that run a built
// program in a sandbox of its own and compare what it leaves.
//
// A case starts with "=== name". Directives, one a line:
//   run: PROGRAM ARGS...      arguments split at blanks; "..." keeps blanks
//   status: N                 the exit status the run ends with; every case
//                             states it
//   clock: YYYY-MM-DD HH:MM:SS[.hh]   the clock file (default 1995-03-26 14:20:05)
//   clock: +N / -N            a running clock file: the system's local time
//                             plus N seconds, read in the case's TZ (default UTC0)
//   keys: TEXT                standard input, with escapes; none: empty input
//   config: N=LINE            line N of the base configuration (example/Kronwave.cfg)
//   no-config                 no configuration file
//   env: NAME=VALUE / env-unset: NAME
//   fake: NAME OUTPUT         a command on PATH that records "NAME ARGS" in
//                             $ROOT/calls and prints OUTPUT (escapes); a silent
//                             fake bootgate is always there
// Blocks, "--- kind [argument]" and the lines up to the next "---" or "===":
//   file PATH / file-lf PATH / file-raw PATH   a file laid out before the run,
//       lines ended by CR LF, LF or nothing; PATH relative to the sandbox root
//       ($ROOT): cwd/ is the current directory, cfg/ the configuration directory
//   stdout, stderr            exact output, each line ended by "\n" (default empty)
//   clock                     the clock file's first line afterwards (default unchanged)
//   config                    N=LINE rows: the configuration afterwards is the one
//                             laid out with these lines replaced (default unchanged)
//   config-raw                the configuration's exact text (CR LF lines)
//   log                       cfg/Kronwave.log's exact text (default: no log)
//   calls                     the commands run by fakes (default: none)
//   expect-file PATH          a file's exact text afterwards (CR LF lines)
//   present / absent          paths that must or must not exist afterwards
//   end                       closes a block whose last line is empty
// Empty lines at the end of a block that runs up to "===" are dropped. "$ROOT"
// is replaced by the sandbox root in arguments, env values, files and
// expectations. Escapes: \r \n \t \e \0 \xHH \\.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kw::e2e {

struct FakeCommand {
  std::string name;
  std::string output;  // what it prints, escapes already decoded
};

struct FileBlock {
  std::string path;  // relative to the sandbox root
  std::string text;
};

struct Case {
  std::string name;
  std::string source;             // file and line, for messages
  std::vector<std::string> args;  // program first
  std::optional<int> expect_status;
  std::string clock = "1995-03-26 14:20:05";
  std::optional<std::string> keys;  // standard input; none gives an empty input
  bool no_config = false;
  std::vector<std::pair<int, std::string>> config_lines;  // replaced lines of the base
  std::vector<std::string> env;                           // NAME=VALUE, added or replacing
  std::vector<std::string> env_unset;
  std::vector<FakeCommand> fakes;
  std::vector<FileBlock> files;

  std::optional<std::string> expect_stdout;
  std::string expect_stderr;
  std::optional<std::string> expect_clock;
  std::optional<std::vector<std::pair<int, std::string>>> expect_config_lines;
  std::optional<std::string> expect_config_raw;
  std::optional<std::string> expect_log;  // none: no log file is left
  std::optional<std::string> expect_calls;
  std::vector<FileBlock> expect_files;
  std::vector<std::string> expect_present;
  std::vector<std::string> expect_absent;
};

// Shown by GoogleTest in place of the bytes of a case.
inline void PrintTo(const Case& c, std::ostream* out) {
  *out << c.source << " " << c.name;
}

// Reads every case of one file; a malformed file throws std::runtime_error.
std::vector<Case> read_case_file(const std::string& path);

// "\r", "\n", "\t", "\e", "\0", "\xHH" and "\\" in a directive's text.
std::string decode_escapes(const std::string& text);

}  // namespace kw::e2e
