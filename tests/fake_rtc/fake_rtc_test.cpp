// The fake RTC, driven by rtc_probe: what the RTC calls answer, what the
// state file keeps, and how the supervisor runs the program.
#include <elf.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fake_rtc/rtc_state.h"
#include "tests/linux/temp_dir.h"

namespace kw::fake_rtc {
namespace {

using namespace std::chrono;
using kw::testing::TempDir;

// The two paths below are built from this one when the program starts, so it has to stay above
// them.
const std::string BIN_DIR = KW_BIN_DIR;
const std::string FAKE_RTC = BIN_DIR + "/fake_rtc";
const std::string PROBE = BIN_DIR + "/rtc_probe";
// How far the RTC may run on while one case runs.
constexpr seconds SLACK{3};
constexpr std::string_view READ_LINE = "read ";
// Ten characters of date, one blank and eight of time.
constexpr std::size_t FIELDS_WIDTH = 19;  // "YYYY-MM-DD HH:MM:SS"

struct Finished {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or -1 when killed by a signal
};

// fake_rtc started with these arguments in `cwd`, its standard output read
// through a pipe.
class FakeRun {
 public:
  // Only standard output goes through the pipe; errors go to a file, so no second stream has to be
  // drained while the program runs. The child exits with 126 when its set-up fails and 127 when
  // fake_rtc can't be started, both apart from the 125 expected for a bad state or command line.
  FakeRun(const std::vector<std::string>& args, const std::string& cwd, const std::string& err_path)
      : err_path_(err_path) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      std::FILE* err = std::fopen(err_path.c_str(), "w");
      if (err == nullptr || ::dup2(fileno(err), STDERR_FILENO) < 0) ::_exit(126);
      ::close(out[0]);
      ::close(out[1]);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      std::vector<char*> argv{const_cast<char*>(FAKE_RTC.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(FAKE_RTC.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  // Closes the pipe and no more. The child is waited for in finish, so each run should end with a
  // call to it.
  ~FakeRun() {
    if (out_ >= 0) ::close(out_);
  }

  pid_t pid() const { return pid_; }

  // Reads one byte at a time so that nothing behind the line end is taken; finish still gets the
  // rest. If the output ends first, what came so far is returned, perhaps nothing.
  std::string read_line() {
    std::string line;
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  Finished finish() {
    Finished done;
    char buffer[4096];
    // The pipe is emptied before the wait: a program blocked on a full pipe would never end. The
    // loop stops once every process holding the write end has closed it, programs started by the
    // program included.
    for (ssize_t got; (got = ::read(out_, buffer, sizeof buffer)) > 0;) {
      done.out.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    done.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after the wait, when fake_rtc has written all it will.
    done.err = kw::testing::read_text(err_path_);
    return done;
  }

 private:
  std::string err_path_;
  pid_t pid_ = -1;
  int out_ = -1;
};

class FakeRtcTest : public ::testing::Test {
 protected:
  Finished run(const std::vector<std::string>& args, const std::string& cwd = "/") {
    // The error file is the same for every run of a test and is truncated at each start, so it
    // holds the latest run's messages.
    return FakeRun(args, cwd, dir / "stderr").finish();
  }

  // A state whose fields held `age` seconds ago.
  void write_state(const std::string& fields, seconds age, int busy = 0, bool refuse_set = false) {
    // `fields` must be well formed, as the parsed value is used without a check. Dating `since`
    // back by `age` lets a test have an advanced clock without waiting for it.
    write_rtc_state(state, {*parse_fields(fields), system_clock::now() - age, busy, refuse_set});
  }

  // `actual` are the `expected` lines, the fields of a read at most SLACK
  // later.
  static void expect_probe_lines(const std::string& expected, const std::string& actual) {
    std::istringstream want(expected), got(actual);
    std::string wanted, line;
    while (std::getline(want, wanted)) {
      // A failed ASSERT leaves only this helper; the test that called it goes on with its next
      // check.
      ASSERT_TRUE(std::getline(got, line)) << "missing " << wanted << "\nin\n" << actual;
      // Only a read line with room for a full time is compared with slack, which takes 5 + 19 = 24
      // characters. "read EINVAL" has 11 and must match exactly, like the lines of the other
      // steps.
      if (!wanted.starts_with(READ_LINE) || wanted.size() < READ_LINE.size() + FIELDS_WIDTH) {
        EXPECT_EQ(wanted, line) << actual;
        continue;
      }
      auto fields_in = [](const std::string& text) {
        return parse_fields(text.substr(READ_LINE.size(), FIELDS_WIDTH));
      };
      ASSERT_TRUE(fields_in(line)) << line;
      expect_within_slack(*fields_in(wanted), *fields_in(line));
      // What follows the time, the weekday, year day and summer time flag, allows no slack. Both
      // parts are empty for lines that hold just the time.
      EXPECT_EQ(wanted.substr(READ_LINE.size() + FIELDS_WIDTH),
                line.substr(READ_LINE.size() + FIELDS_WIDTH));
    }
    EXPECT_FALSE(std::getline(got, line)) << "more output: " << actual;
  }

  static void expect_within_slack(const RtcFields& expected, const RtcFields& actual) {
    seconds ahead = seconds_of(actual) - seconds_of(expected);
    // The slack goes one way. For an expected 12:00:00, the times 12:00:00 to 12:00:03 pass, while
    // 11:59:59 fails because the clock must not fall behind.
    EXPECT_TRUE(ahead >= seconds(0) && ahead <= SLACK)
        << format_fields(actual) << " for " << format_fields(expected);
  }

  // Must stay above `state`, whose path is made from it: members are initialised in the order they
  // are declared.
  TempDir dir;
  std::string state = dir / "state";
};

// One run of the probe under the fake, on a state whose fields held `age`
// seconds ago.
struct RtcCallCase {
  const char* name;
  std::string state;  // its lines but since
  // Seconds the clock has already run when the probe starts: fields of 2024-12-31 23:59:50 with an
  // age of 20 are read as 2025-01-01 00:00:10.
  int age;
  std::string options;  // words; "$DIR" is the test's directory
  std::string cwd;      // empty: the test's directory
  std::string path;
  std::string steps;  // the probe's steps, words
  std::string expected;
  std::string fields_after;  // the state's fields after the run, now
  // The refusals still to come. A run with "--busy 3" and two opens uses up two and leaves 1 in
  // the file for the next run.
  int busy_after;
};

void PrintTo(const RtcCallCase& c, std::ostream* out) {
  *out << c.name;
}

// Blanks always separate, with no quoting. That is why the times in the steps are written with a
// "T" between date and time.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class RtcCallTest : public FakeRtcTest, public ::testing::WithParamInterface<RtcCallCase> {
 protected:
  std::string expanded(const std::string& text) const {
    std::string out = text;
    // Replaces the first "$DIR" only, which is enough for one path in a word.
    if (auto at = out.find("$DIR"); at != std::string::npos) out.replace(at, 4, dir.path());
    return out;
  }
};

TEST_P(RtcCallTest, AnswersAsTheDeviceWould) {
  const RtcCallCase& c = GetParam();
  // Rounded down to whole seconds, the form written to the state file. The lost fraction puts the
  // clock less than a second ahead, which SLACK covers.
  auto since = floor<seconds>(system_clock::now()) - seconds(c.age);
  // The state is written as plain text and not by write_rtc_state, so that each row's lines reach
  // fake_rtc's reader exactly as they stand.
  kw::testing::write_text(
      state, c.state + "since " + std::to_string(since.time_since_epoch().count()) + "\n");
  // Six bytes with the line end, the number the fionread step reports for an ordinary file.
  kw::testing::write_text(dir / "plain", "hello\n");

  std::vector<std::string> args;
  for (const std::string& option : words_of(c.options)) args.push_back(expanded(option));
  // The command becomes: options, state file, "--", the probe, its path and its steps. Everything
  // behind "--" belongs to the program.
  args.insert(args.end(), {state, "--", PROBE, expanded(c.path)});
  for (const std::string& step : words_of(c.steps)) args.push_back(step);
  Finished done = run(args, c.cwd.empty() ? dir.path() : c.cwd);

  EXPECT_EQ(0, done.status) << done.err;
  expect_probe_lines(c.expected, done.out);
  // Reads the file itself once the run is over, so a set that was answered but not stored fails
  // here.
  expect_within_slack(*parse_fields(c.fields_after), rtc_fields_now(state));
  EXPECT_EQ(c.busy_after, read_rtc_state(state).busy);
}

const std::string JUNE = "fields 2024-06-01 12:00:00\n";
// 1 June 2024 is a Saturday, 6 when Sunday is 0, and 31 + 29 + 31 + 30 + 31 = 152 days after 1
// January.
const std::string JUNE_READ = "read 2024-06-01 12:00:00 wday 6 yday 152 isdst 0\n";
const std::string JUNE_FIELDS = "2024-06-01 12:00:00";
// Ten sets, each wrong in one way: 29 February in a common year, 31 April, month 13, month 0, day
// 0, hour 24, minute 60, second 60, a negative hour, and the last second before 1970. The row that
// uses them expects ten EINVAL lines and then the old time, still running.
const std::string BAD_SETS =
    "set 2023-02-29T12:00:00 set 2024-04-31T12:00:00 set 2024-13-01T12:00:00 "
    "set 2024-00-01T12:00:00 set 2024-06-00T12:00:00 set 2024-06-01T24:00:00 "
    "set 2024-06-01T12:60:00 set 2024-06-01T12:00:60 set 2024-06-01T-1:00:00 "
    "set 1969-12-31T23:59:59";

// name, state, age, options, cwd, path, steps, expected output, fields after, busy after
const RtcCallCase RTC_CALL_CASES[] = {
    {"ReadGivesTheFieldsAdvancedByRealTime", "fields 2024-03-31 01:59:00\n", 30, "", "", "/dev/rtc",
     "open read", "open ok\nread 2024-03-31 01:59:30 wday 0 yday 90 isdst 0\n",
     "2024-03-31 01:59:30", 0},
    {"ReadCarriesIntoTheNextYear", "fields 2024-12-31 23:59:50\n", 20, "", "", "/dev/rtc0",
     "open read", "open ok\nread 2025-01-01 00:00:10 wday 3 yday 0 isdst 0\n",
     "2025-01-01 00:00:10", 0},
    {"SetIsReadBackAndKept", JUNE, 3600, "", "", "/dev/rtc", "open set 2024-02-29T02:59:59 read",
     "open ok\nset ok\nread 2024-02-29 02:59:59 wday 4 yday 59 isdst 0\n", "2024-02-29 02:59:59",
     0},
    {"FieldsOfNoRealTimeAreRefused", JUNE, 0, "", "", "/dev/rtc", "open " + BAD_SETS + " read",
     "open ok\nset EINVAL\nset EINVAL\nset EINVAL\nset EINVAL\nset EINVAL\nset EINVAL\n"
     "set EINVAL\nset EINVAL\nset EINVAL\nset EINVAL\n" +
         JUNE_READ,
     JUNE_FIELDS, 0},
    {"NoValidTimeUntilSet", JUNE + "no-valid-time\n", 0, "", "", "/dev/rtc",
     "open read set 2024-07-01T12:00:00 read",
     "open ok\nread EINVAL\nset ok\nread 2024-07-01 12:00:00 wday 1 yday 182 isdst 0\n",
     "2024-07-01 12:00:00", 0},
    {"RefuseSetInTheState", JUNE + "refuse-set\n", 0, "", "", "/dev/rtc",
     "open set 2024-07-01T12:00:00 read", "open ok\nset EACCES\n" + JUNE_READ, JUNE_FIELDS, 0},
    {"RefuseSetOption", JUNE, 0, "--refuse-set", "", "/dev/rtc", "open set 2024-07-01T12:00:00",
     "open ok\nset EACCES\n", JUNE_FIELDS, 0},
    {"BusyCountsDownThenOpens", JUNE + "busy 2\n", 0, "", "", "/dev/rtc", "open open open read",
     "open EBUSY\nopen EBUSY\nopen ok\n" + JUNE_READ, JUNE_FIELDS, 0},
    {"BusyOptionLeftForTheNextRun", JUNE, 0, "--busy 3", "", "/dev/rtc", "open open",
     "open EBUSY\nopen EBUSY\n", JUNE_FIELDS, 1},
    {"OneOpenAtATime", JUNE, 0, "", "", "/dev/rtc", "open openat2 close open-sys read",
     "open ok\nopenat2 EBUSY\nclose ok\nopen-sys ok\n" + JUNE_READ, JUNE_FIELDS, 0},
    {"OtherRequestsAreNoRtcs", JUNE, 0, "", "", "/dev/rtc", "open unknown fionread",
     "open ok\nunknown ENOTTY\nfionread ENOTTY\n", JUNE_FIELDS, 0},
    {"AnotherRtcIsMissing", JUNE, 0, "", "", "/dev/rtc7", "open open-sys openat2",
     "open ENOENT\nopen-sys ENOENT\nopenat2 ENOENT\n", JUNE_FIELDS, 0},
    {"OnlyTheNamedDevicesAreServed", JUNE, 0, "--device /dev/rtc0", "", "/dev/rtc", "open",
     "open ENOENT\n", JUNE_FIELDS, 0},
    {"DevicePathRelativeToTheCurrentDirectory", JUNE, 0, "--device rtc-test", "", "sub/../rtc-test",
     "open read", "open ok\n" + JUNE_READ, JUNE_FIELDS, 0},
    {"RelativeOpenInDev", JUNE, 0, "", "/dev", "rtc0", "openat2 read", "openat2 ok\n" + JUNE_READ,
     JUNE_FIELDS, 0},
    {"OtherFilesAndTheirIoctlsPassThrough", JUNE, 0, "", "", "$DIR/plain",
     "open fionread read open close close",
     "open ok\nfionread 6\nread ENOTTY\nopen ok\nclose ok\nclose ok\n", JUNE_FIELDS, 0},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RtcCallTest, ::testing::ValuesIn(RTC_CALL_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(FakeRtcTest, SinceMissingIsTheFilesModificationTime) {
  // With no since line the count starts when the file was written, which is just now; the fields
  // should come back almost unchanged.
  kw::testing::write_text(state, "fields 2024-06-01 12:00:00\n");
  Finished done = run({"--show", state});
  EXPECT_EQ(0, done.status) << done.err;
  // The added "read " makes the printed time look like a probe's line, 24 characters long, so that
  // it is compared with slack.
  expect_probe_lines("read 2024-06-01 12:00:00\n", "read " + done.out);
}

TEST_F(FakeRtcTest, ShowPrintsTheFieldsNow) {
  // 02:59:00 plus 60 seconds is 03:00:00. Many zones set their clocks back on this night, but the
  // fields advance by plain seconds.
  write_state("2024-10-27 02:59:00", seconds(60));
  Finished done = run({"--show", state});
  EXPECT_EQ(0, done.status) << done.err;
  expect_probe_lines("read 2024-10-27 03:00:00\n", "read " + done.out);
}

TEST_F(FakeRtcTest, ExitStatusIsTheProgramsOwn) {
  write_state("2024-06-01 12:00:00", seconds(0));
  struct Case {
    std::vector<std::string> program;
    int status;
  };
  // An exit status comes through unchanged, a death by signal as 128 plus its number (SIGTERM: 128
  // + 15 = 143), and a program that can't be started as 127.
  const Case cases[] = {
      {{PROBE, "/dev/rtc", "exit", "0"}, 0},
      {{PROBE, "/dev/rtc", "exit", "7"}, 7},
      {{"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
      {{dir / "no-such-program"}, 127},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{state, "--"};
    args.insert(args.end(), c.program.begin(), c.program.end());
    EXPECT_EQ(c.status, run(args).status) << c.program[0];
  }
}

// The first probe ends holding the device open; its end lets the device go.
TEST_F(FakeRtcTest, ProgramsStartedByTheProgramAreServed) {
  write_state("2024-06-01 12:00:00", seconds(0));
  // The probes run one after another two shells deep. "&&" stops the chain at the first that
  // fails, while "; exit 3" runs in any case, so the lines expected below show that all three ran.
  // The text may hold no double quotes, since it is put between a pair of them.
  std::string inner = PROBE + " /dev/rtc open set 2024-03-31T01:59:59 && " + PROBE +
                      " /dev/rtc open read && " + PROBE + " /dev/rtc7 open; exit 3";
  Finished done = run({state, "--", "/bin/sh", "-c", "/bin/sh -c \"" + inner + "\""});
  // The 3 has to pass through both shells and fake_rtc.
  EXPECT_EQ(3, done.status) << done.err;
  expect_probe_lines(
      "open ok\nset ok\nopen ok\nread 2024-03-31 01:59:59 wday 0 yday 90 isdst 0\nopen ENOENT\n",
      done.out);
  expect_within_slack(*parse_fields("2024-03-31 01:59:59"), rtc_fields_now(state));
}

// The programs are plain static executables: no interpreter, no library
// loaded, so the filter must hold from the first instruction.
bool is_static_executable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr header{};
  // A file too short for an ELF header counts as not static, as does one whose program headers
  // can't be read in full.
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    // The program headers form a table at e_phoff, so entry i lies i times the size of one further
    // on.
    in.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
    if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment)) return false;
    // PT_INTERP names a program loader and PT_DYNAMIC holds what it would work on; a plain static
    // program has neither.
    if (segment.p_type == PT_INTERP || segment.p_type == PT_DYNAMIC) return false;
  }
  // Position-independent programs have type ET_DYN, even static ones, and are turned down here.
  return header.e_type == ET_EXEC;
}

TEST_F(FakeRtcTest, StaticProgramIsServed) {
  std::string probe = BIN_DIR + "/rtc_probe_static";
  // Checks the test's own premise: with a dynamically linked probe the run could pass and show
  // nothing about static programs.
  ASSERT_TRUE(is_static_executable(probe));
  write_state("2024-06-01 12:00:00", seconds(0));
  Finished done =
      run({state, "--", probe, "/dev/rtc", "open", "set", "2024-10-27T02:30:00", "read"});
  EXPECT_EQ(0, done.status) << done.err;
  expect_probe_lines("open ok\nset ok\nread 2024-10-27 02:30:00 wday 0 yday 300 isdst 0\n",
                     done.out);
}

TEST_F(FakeRtcTest, TerminatingSignalsArePassedOn) {
  write_state("2024-06-01 12:00:00", seconds(0));
  for (int signal : {SIGTERM, SIGINT}) {
    FakeRun fake({state, "--", PROBE, "/dev/rtc", "wait"}, dir.path(), dir / "stderr");
    // The signal may be sent only after the probe has reported that it is waiting. Sent earlier,
    // it could reach fake_rtc before there is a program to pass it on to.
    ASSERT_EQ("waiting", fake.read_line());
    ::kill(fake.pid(), signal);
    // 128 + 15 = 143 for SIGTERM and 128 + 2 = 130 for SIGINT: the probe must have died of the
    // same signal that fake_rtc received.
    EXPECT_EQ(128 + signal, fake.finish().status) << signal;
  }
}

TEST_F(FakeRtcTest, BadStateOrCommandLineRunsNothing) {
  struct Case {
    const char* state_text;  // nullptr: no file
    std::vector<std::string> args;
  };
  // The program would create this file, so its absence after a run shows that the program never
  // started.
  std::string marker = dir / "ran";
  std::vector<std::string> program{"--", "/bin/sh", "-c", "touch " + marker};
  // Takes its arguments by value and adds the program to the copy, so every row can use it afresh.
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), program.begin(), program.end());
    return args;
  };
  // The rows go from the state to the command line: no file, an empty one, missing fields, an
  // impossible date, an hour of one digit, a since that is no number, a negative count and an
  // unknown word; then --show without a file, no program at all, a count that is no number and an
  // unknown option.
  const Case cases[] = {
      {nullptr, with({state})},
      {"", with({state})},
      {"since 1700000000\n", with({state})},
      {"fields 2024-02-30 12:00:00\n", with({state})},
      {"fields 2024-06-01 1:00:00\n", with({state})},
      {"fields 2024-06-01 12:00:00\nsince yesterday\n", with({state})},
      {"fields 2024-06-01 12:00:00\nbusy -1\n", with({state})},
      {"fields 2024-06-01 12:00:00\nbussy 2\n", with({state})},
      {nullptr, {"--show", state}},
      {"fields 2024-06-01 12:00:00\n", {state}},
      {"fields 2024-06-01 12:00:00\n", with({"--busy", "x", state})},
      {"fields 2024-06-01 12:00:00\n", with({"--bogus", state})},
  };
  for (const Case& c : cases) {
    ::unlink(state.c_str());
    // The previous row's file was removed just before, so a row without text really runs with no
    // state file.
    if (c.state_text != nullptr) kw::testing::write_text(state, c.state_text);
    Finished done = run(c.args);
    std::string shown = c.state_text != nullptr ? c.state_text : "<no file>";
    // 125 stands apart from 126 and 127, which a failed start in FakeRun gives, so the refusal is
    // known to come from fake_rtc itself.
    EXPECT_EQ(125, done.status) << shown;
    EXPECT_TRUE(done.err.starts_with("fake_rtc: ")) << shown << done.err;
    EXPECT_FALSE(kw::testing::exists(marker)) << shown;
  }
}

}  // namespace
}  // namespace kw::fake_rtc
