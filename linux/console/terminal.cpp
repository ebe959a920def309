/*
 * Switches the keyboard terminal between its saved settings and raw mode, keeping the signal
 * actions in step. enter_raw_mode leaves a copy of the saved settings in signal_restore, where
 * restore_and_end finds them when an ending signal arrives; restore undoes both settings and
 * handlers. That state is one for the whole process, so it serves a single raw TerminalMode at a
 * time.
 */
#include "linux/console/terminal.h"

#include <signal.h>
#include <unistd.h>

#include <iterator>

#include "common/error_path.h"

namespace kw {

namespace {

// The settings to put back when a signal ends the program; set while raw.
struct SignalRestore {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  struct termios settings {};
};
SignalRestore signal_restore;

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t ENDING_SIGNAL_COUNT = std::size(ENDING_SIGNALS);

// What each ending signal did before raw mode, put back when it ends.
struct sigaction actions_before_raw[ENDING_SIGNAL_COUNT];

// A signal that ends the program while keys are read raw: the run did not
// do what was asked.
extern "C" void restore_and_end(int) {
  // Only tcsetattr and _exit are called here: both may be used inside a signal handler.
  if (signal_restore.active) ::tcsetattr(signal_restore.fd, TCSANOW, &signal_restore.settings);
  ::_exit(static_cast<int>(ExitStatus::failed));
}

void install_ending_handlers() {
  struct sigaction action {};
  action.sa_handler = restore_and_end;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < ENDING_SIGNAL_COUNT; ++i) {
    ::sigaction(ENDING_SIGNALS[i], &action, &actions_before_raw[i]);
  }
}

void remove_ending_handlers() {
  for (std::size_t i = 0; i < ENDING_SIGNAL_COUNT; ++i) {
    ::sigaction(ENDING_SIGNALS[i], &actions_before_raw[i], nullptr);
  }
}

struct termios raw_settings(struct termios settings) {
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT);
  // Without ISIG, Ctrl-C arrives as the byte 3 instead of raising SIGINT.
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  // A read waits for at least one byte, with no time limit.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

TerminalMode::TerminalMode(int fd) : fd_(fd), is_terminal_(::isatty(fd) == 1) {}

TerminalMode::~TerminalMode() {
  restore();
}

void TerminalMode::enter_raw_mode() {
  if (!is_terminal_ || raw_) return;
  if (!saved_) {
    if (::tcgetattr(fd_, &saved_settings_) != 0) {
      // A descriptor whose settings cannot be read counts as no terminal from now on, so later
      // calls return at once.
      is_terminal_ = false;
      return;
    }
    saved_ = true;
    signal_restore.fd = fd_;
    signal_restore.settings = saved_settings_;
  }
  install_ending_handlers();
  struct termios raw = raw_settings(saved_settings_);
  if (::tcsetattr(fd_, TCSANOW, &raw) != 0) {
    remove_ending_handlers();
    return;
  }
  raw_ = true;
  signal_restore.active = 1;
}

void TerminalMode::restore() {
  if (!raw_) return;
  ::tcsetattr(fd_, TCSANOW, &saved_settings_);
  signal_restore.active = 0;
  remove_ending_handlers();
  raw_ = false;
}

// Raw mode ends first: restore puts back the actions for SIGINT and SIGQUIT, which would undo the
// ignoring if it came afterwards.
ChildProcessTerminal::ChildProcessTerminal(TerminalMode* mode) : mode_(mode), was_raw_(false) {
  if (mode_ != nullptr) {
    was_raw_ = mode_->is_raw();
    mode_->restore();
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_interrupt_);
  ::sigaction(SIGQUIT, &ignore, &old_quit_);
}

// The old actions return before raw mode, because enter_raw_mode records the actions in force as
// those to put back later; it would otherwise record SIG_IGN.
ChildProcessTerminal::~ChildProcessTerminal() {
  ::sigaction(SIGINT, &old_interrupt_, nullptr);
  ::sigaction(SIGQUIT, &old_quit_, nullptr);
  if (mode_ != nullptr && was_raw_) mode_->enter_raw_mode();
}

// An ignored signal stays ignored across exec, so the started program would inherit that for
// SIGINT, SIGQUIT and SIGPIPE.
void reset_signals_for_child() {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int signal_number : ENDING_SIGNALS) ::sigaction(signal_number, &standard, nullptr);
  ::sigaction(SIGPIPE, &standard, nullptr);
}

void ignore_broken_pipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace kw
