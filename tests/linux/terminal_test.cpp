// Keys from a real pseudo-terminal: a child process reads them with the
// console, the test types them on the terminal's other side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "linux/console/console.h"
#include "linux/console/key_sequences.h"
#include "linux/console/terminal.h"

namespace kw {
namespace {

constexpr int report_timeout_ms = 5000;
constexpr char ready_mark = 'R';

class PseudoTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    slave_name = ::ptsname(master);
    observer = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(observer, 0);
    ASSERT_EQ(::tcgetattr(observer, &before), 0);
    ASSERT_EQ(::pipe(reports), 0);
  }

  void TearDown() override {
    if (child > 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    for (int fd : {master, observer, reports[0], reports[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // Starts the child: it takes the terminal as its own, enters raw mode with
  // a first poll, says it is ready, then reports `keys` keys and ends.
  void start_child(int keys) {
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) run_child(keys);
    ::close(reports[1]);
    reports[1] = -1;
    ASSERT_EQ(next_report(), std::string(1, ready_mark));
  }

  [[noreturn]] void run_child(int keys) {
    ::setsid();
    int terminal = ::open(slave_name.c_str(), O_RDWR);
    {
      TerminalMode keyboard(terminal);
      LinuxConsole console(keyboard, terminal);
      console.poll_key();
      send_report(std::string(1, ready_mark));
      for (int i = 0; i < keys; ++i) send_report(console.wait_key().text);
    }
    ::_exit(0);
  }

  void send_report(const std::string& text) {
    std::string report = static_cast<char>(text.size()) + text;
    (void)!::write(reports[1], report.data(), report.size());
  }

  // The next report of the child, or "<none>" when it does not come.
  std::string next_report() {
    unsigned char size = 0;
    if (!read_report_bytes(&size, 1)) return "<none>";
    std::string text(size, '\0');
    if (size > 0 && !read_report_bytes(text.data(), size)) return "<none>";
    return text;
  }

  bool read_report_bytes(void* into, std::size_t count) {
    struct pollfd ready {};
    ready.fd = reports[0];
    ready.events = POLLIN;
    if (::poll(&ready, 1, report_timeout_ms) != 1) return false;
    return ::read(reports[0], into, count) == static_cast<ssize_t>(count);
  }

  void type(std::string_view bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int exit_status_of_child() {
    int status = -1;
    ::waitpid(child, &status, 0);
    child = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void expect_settings_restored() {
    struct termios after {};
    ASSERT_EQ(::tcgetattr(observer, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  }

  int master = -1;
  int observer = -1;
  int reports[2] = {-1, -1};
  pid_t child = -1;
  std::string slave_name;
  struct termios before {};
};

TEST_F(PseudoTerminalTest, KeysAreDecodedInRawModeAndSettingsRestoredAtTheEnd) {
  start_child(5);
  struct termios raw {};
  ASSERT_EQ(::tcgetattr(observer, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);

  type("x");
  EXPECT_EQ(next_report(), "x");
  type("\x1b[A");
  EXPECT_EQ(next_report(), std::string({'\0', static_cast<char>(scan_code::UP)}));
  type("\x1b");
  EXPECT_EQ(next_report(), "\x1b");
  type("\r");
  EXPECT_EQ(next_report(), "\r");
  type("\x03");
  EXPECT_EQ(next_report(), "\x03");

  EXPECT_EQ(exit_status_of_child(), 0);
  expect_settings_restored();
}

TEST_F(PseudoTerminalTest, AnEndingSignalWhileRawRestoresSettingsAndEndsAsFailed) {
  constexpr int FAILED = 1;
  start_child(1);
  ASSERT_EQ(::kill(child, SIGTERM), 0);
  EXPECT_EQ(exit_status_of_child(), FAILED);
  expect_settings_restored();
}

// Once raw mode has ended, an ending signal does what it did before it: the
// default action here, SIG_IGN where the program was started ignoring it.
TEST_F(PseudoTerminalTest, AfterRawModeTheSignalsActAsBefore) {
  child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setsid();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, nullptr);
    int terminal = ::open(slave_name.c_str(), O_RDWR);
    TerminalMode keyboard(terminal);
    keyboard.enter_raw_mode();
    keyboard.restore();
    ::raise(SIGHUP);  // ignored as before
    send_report(std::string(1, ready_mark));
    ::pause();
    ::_exit(0);
  }
  ::close(reports[1]);
  reports[1] = -1;
  ASSERT_EQ(next_report(), std::string(1, ready_mark));
  ASSERT_EQ(::kill(child, SIGTERM), 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  child = -1;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  expect_settings_restored();
}

}  // namespace
}  // namespace kw
