// The tool run by hand: kronwave on a pseudo-terminal of the test's own, with
// raw keys typed into it. The help pages wait for keys, an arrow key does
// nothing, Ctrl-C prints "^C" and ends, and the terminal is left as it was;
// with its output going to a pipe instead, the help shows page 1 and ends
// without waiting. A signal while it waits for a key ends it as failed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/linux/temp_dir.h"

namespace kw::tool {
namespace {

using namespace std::chrono_literals;

constexpr const char* PAGE_1_PROMPT =
    "(Q) Quit (G) More information (A) About Version Your Choice:";
constexpr const char* PAGE_2_FIRST_LINE = "/D+            = Adds one day.";
constexpr const char* PAGE_2_PROMPT = "(Q) Quit (B) Back  (A) About Version. Your Choice:";
constexpr auto OUTPUT_WAIT = 5s;

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class PseudoTerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_name_ = ::ptsname(master_);
    // The test keeps the slave open, to read its settings before and after.
    slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);

    ::mkdir((sandbox_ / "cfg").c_str(), 0755);
    ::mkdir((sandbox_ / "cwd").c_str(), 0755);
    testing::write_text(sandbox_ / "cfg/Kronwave.cfg",
                        testing::read_text(KW_SOURCE_DIR "/example/Kronwave.cfg"));
    testing::write_text(sandbox_ / "clock", "1995-03-26 14:20:05\n");
  }

  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    ::close(slave_);
    ::close(master_);
  }

  // With `output_to_pipe`, standard output goes to a pipe of the test's own
  // (read by read_pipe) while the keys still come from the terminal.
  void start_tool(bool output_to_pipe = false, std::vector<std::string> args = {},
                  const std::string& program_name = "kronwave") {
    if (output_to_pipe) {
      ASSERT_EQ(::pipe(output_pipe_), 0);
    }
    std::string program = KW_BIN_DIR "/" + program_name;
    std::vector<std::string> environment = {
        "KRONWAVE=" + (sandbox_ / "cfg/"), "KRONWAVE_CLOCK=" + (sandbox_ / "clock"),
        // Never the machine's own system clock.
        "KRONWAVE_SYSTEM_CLOCK=" + (sandbox_ / "system-clock"), "PATH=/usr/bin:/bin", "TERM=dumb"};
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {program.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string cwd = sandbox_ / "cwd";

    child_ = ::fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      ::setsid();
      int terminal = ::open(slave_name_.c_str(), O_RDWR);  // the controlling terminal
      if (terminal < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
      ::dup2(terminal, STDIN_FILENO);
      ::dup2(output_to_pipe ? output_pipe_[1] : terminal, STDOUT_FILENO);
      ::dup2(terminal, STDERR_FILENO);
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    if (output_to_pipe) ::close(output_pipe_[1]);
  }

  // Everything the program wrote to the pipe, up to its end.
  std::string read_pipe() {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(output_pipe_[0], buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output_pipe_[0]);
    return text;
  }

  // Reads the master side until `text` has appeared in the whole output.
  bool wait_for_output(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + OUTPUT_WAIT;
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!read_some(100)) continue;
    }
    return true;
  }

  bool read_some(int timeout_ms) {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  void type(std::string_view keys) {
    // A moment for the program to put the terminal into raw mode after its prompt.
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Waits for the program to end; false when it does not end in time or
  // ends with another status than `expected`.
  bool wait_for_end(int expected = 0) {
    auto deadline = std::chrono::steady_clock::now() + OUTPUT_WAIT;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        while (read_some(50)) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == expected;
      }
      read_some(20);
    }
    return false;
  }

  testing::TempDir sandbox_;
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  pid_t child_ = -1;
  std::string output_;
  int output_pipe_[2] = {-1, -1};
};

TEST_F(PseudoTerminalRun, HelpPagesTakeRawKeysAndCtrlCRestoresTheTerminal) {
  termios before{};
  ASSERT_EQ(::tcgetattr(slave_, &before), 0);

  start_tool();
  ASSERT_TRUE(wait_for_output(PAGE_1_PROMPT)) << output_;
  type("g");
  ASSERT_TRUE(wait_for_output(PAGE_2_PROMPT)) << output_;
  termios waiting{};
  ASSERT_EQ(::tcgetattr(slave_, &waiting), 0);
  EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0u) << "keys are read raw and unechoed";
  type("\x1b[A");  // the up arrow: an extended key, which the page ignores
  type("\x03");
  ASSERT_TRUE(wait_for_end()) << output_;

  std::size_t page_2 = output_.find(PAGE_2_FIRST_LINE);
  ASSERT_NE(page_2, std::string::npos) << output_;
  std::string after_page_2 = output_.substr(page_2);
  EXPECT_NE(after_page_2.find("^C"), std::string::npos) << output_;
  // The arrow key showed no page again.
  EXPECT_EQ(after_page_2.find(PAGE_1_PROMPT), std::string::npos) << output_;
  EXPECT_EQ(after_page_2.find(PAGE_2_FIRST_LINE, 1), std::string::npos) << output_;
  // Raw keys are not echoed.
  EXPECT_EQ(output_.find("[A"), std::string::npos) << output_;
  EXPECT_FALSE(testing::exists(sandbox_ / "cwd/test"));

  termios after{};
  ASSERT_EQ(::tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(same_settings(before, after));
}

TEST_F(PseudoTerminalRun, HelpWithItsOutputElsewhereShowsPageOneAndEndsWithoutAKey) {
  termios before{};
  ASSERT_EQ(::tcgetattr(slave_, &before), 0);

  start_tool(true);
  ASSERT_TRUE(wait_for_end()) << "the help waited for a key, or did not end with status 0";
  std::string page = read_pipe();
  EXPECT_TRUE(page.starts_with("\n\n Usage: kronwave [TIME] [change] nn\n")) << page;
  EXPECT_TRUE(page.ends_with(std::string(PAGE_1_PROMPT) + "\n")) << page;
  EXPECT_EQ(page.find(PAGE_2_FIRST_LINE), std::string::npos) << page;
  EXPECT_EQ(page.find('\x1b'), std::string::npos) << "no screen clearing into a pipe";

  termios after{};
  ASSERT_EQ(::tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(same_settings(before, after));
}

// A signal while a program waits for a key (the tool's /T1, the guard's
// active mode) ends the run as failed, with the terminal as it was and the
// clock as it stood.
TEST_F(PseudoTerminalRun, ASignalDuringAWaitForAKeyEndsTheRunAsFailed) {
  constexpr int FAILED = 1;
  testing::write_text(sandbox_ / "cfg/Kronwave.krw",
                      testing::read_text(KW_SOURCE_DIR "/example/Kronwave.krw"));
  struct Run {
    std::string program;
    std::vector<std::string> args;
    std::string waiting;  // shown once the keys are awaited
  };
  const Run runs[] = {{"kronwave", {"/T1", "21:20"}, "(ENTER) To Start new Time"},
                      {"wavewarden", {"-AC"}, "Wavewarden is active now."}};
  termios before{};
  ASSERT_EQ(::tcgetattr(slave_, &before), 0);
  for (const Run& run : runs) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(run.program + ", signal " + std::to_string(signal_number));
      output_.clear();
      start_tool(false, run.args, run.program);
      ASSERT_TRUE(wait_for_output(run.waiting)) << output_;
      termios waiting{};
      for (int tries = 0; tries < 50; ++tries) {
        ASSERT_EQ(::tcgetattr(slave_, &waiting), 0);
        if ((waiting.c_lflag & (ICANON | ECHO)) == 0) break;
        std::this_thread::sleep_for(10ms);
      }
      ASSERT_EQ(waiting.c_lflag & (ICANON | ECHO), 0u) << "keys are read raw";
      std::string clock = testing::read_text(sandbox_ / "clock");
      ASSERT_EQ(::kill(child_, signal_number), 0);
      EXPECT_TRUE(wait_for_end(FAILED));
      termios after{};
      ASSERT_EQ(::tcgetattr(slave_, &after), 0);
      EXPECT_TRUE(same_settings(before, after));
      EXPECT_EQ(testing::read_text(sandbox_ / "clock"), clock);
    }
  }
}

}  // namespace
}  // namespace kw::tool
