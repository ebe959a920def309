// The console: lines and texts written straight to the output descriptor,
// keys read one byte at a time from the keyboard.
#pragma once

#include <optional>
#include <string_view>

#include "common/platform.h"
#include "linux/console/terminal.h"

namespace kw {

// Opens each of the descriptors 0, 1 and 2 that is closed on /dev/null, so
// that no file the program opens later can take its place.
void open_closed_standard_descriptors();

class LinuxConsole : public Console {
 public:
  // Keys come from `keyboard`'s descriptor; text goes to `output_fd`.
  LinuxConsole(TerminalMode& keyboard, int output_fd);

  void print_line(std::string_view text) override;
  void print_text(std::string_view text) override;
  Key poll_key() override;
  Key wait_key() override;
  Key wait_key_for(std::chrono::milliseconds at_most) override;
  void clear_screen() override;
  void set_text_colour(int foreground, int background) override;
  void show_screen_image(std::string_view file_name) override;
  bool typist_sees_output() override;

 private:
  // One byte, waiting at most `timeout_ms` (-1: as long as it takes).
  enum class Read { byte, none, ended };
  Read read_byte(int timeout_ms, unsigned char& byte);
  Key next_key(int timeout_ms);
  Key terminal_key(unsigned char first);
  Key escape_key();
  Key pipe_key(unsigned char first);
  void write_to_terminal(std::string_view text);

  TerminalMode& keyboard_;
  int output_fd_;
  bool output_is_terminal_;
  bool input_ended_ = false;
  // A byte read after a lone ESC, the next key's first byte.
  std::optional<unsigned char> pending_;
};

}  // namespace kw
