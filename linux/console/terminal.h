// The keyboard terminal's modes: raw and unechoed while keys are read, the
// saved settings back on every way out of the program.
#pragma once

#include <signal.h>
#include <termios.h>

namespace kw {

class TerminalMode {
 public:
  // `fd` is the keyboard; raw mode is only ever used when it is a terminal.
  explicit TerminalMode(int fd);
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  int fd() const { return fd_; }
  bool is_terminal() const { return is_terminal_; }
  bool is_raw() const { return raw_; }

  // Raw, unechoed, no signal keys, ENTER as 13. Saves the settings at the
  // first call. While raw, an ending signal (SIGINT, SIGTERM, SIGHUP,
  // SIGQUIT) puts them back and ends the program as failed.
  void enter_raw_mode();
  // Puts the saved settings back, and the ending signals' actions as they
  // were before raw mode (raw mode is entered again on demand).
  void restore();

 private:
  int fd_;
  bool is_terminal_;
  bool saved_ = false;
  bool raw_ = false;
  struct termios saved_settings_ {};
};

// Restores the keyboard terminal around a child process and sets the
// signal keys aside in this process while it waits, as a shell does.
class ChildProcessTerminal {
 public:
  explicit ChildProcessTerminal(TerminalMode* mode);
  ~ChildProcessTerminal();
  ChildProcessTerminal(const ChildProcessTerminal&) = delete;
  ChildProcessTerminal& operator=(const ChildProcessTerminal&) = delete;

 private:
  TerminalMode* mode_;
  bool was_raw_;
  struct sigaction old_interrupt_ {};
  struct sigaction old_quit_ {};
};

// What a child process sets back before it starts another program.
void reset_signals_for_child();

// A reader that has gone away makes a write fail instead of ending the
// program, which ends with its own status and the terminal restored.
void ignore_broken_pipes();

}  // namespace kw
