/*
 * Turns bytes from the keyboard descriptor into keys, and writes text and screen images to the
 * output descriptor. The three key requests all go through next_key with different timeouts; it
 * takes the held-back byte or reads one, then decodes it by the terminal's or the pipe's rules.
 * Once the input has ended, that state stays and later requests report it without reading.
 * Clearing and colour changes are sent only to a terminal.
 */
#include "linux/console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "linux/console/ansi.h"
#include "linux/files/file_names.h"
#include "linux/files/files.h"
#include "linux/console/key_sequences.h"
#include "linux/console/screen_image.h"
#include "linux/files/write_all.h"

namespace kw {

namespace {

// How long the rest of an escape sequence may take to follow its ESC.
constexpr int SEQUENCE_WAIT_MS = 50;
constexpr int WAIT_FOREVER = -1;
constexpr int NO_WAIT = 0;
constexpr std::size_t LONGEST_SEQUENCE = 16;

Key plain_key(unsigned char c) {
  return Key{Key::Kind::key, std::string(1, static_cast<char>(c))};
}

Key extended_key(unsigned char code) {
  return Key{Key::Kind::key, std::string{'\0', static_cast<char>(code)}};
}

Key ended_key() {
  return Key{Key::Kind::input_ended, {}};
}

}  // namespace

void open_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // EBADF marks a descriptor that is not open; the others are left as they are.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one: those below it are open.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd && opened >= 0) ::close(opened);
  }
}

LinuxConsole::LinuxConsole(TerminalMode& keyboard, int output_fd)
    : keyboard_(keyboard), output_fd_(output_fd), output_is_terminal_(::isatty(output_fd) == 1) {}

bool LinuxConsole::typist_sees_output() {
  // False only for a terminal keyboard whose output goes elsewhere, where a prompt would not be
  // seen.
  return !keyboard_.is_terminal() || output_is_terminal_;
}

void LinuxConsole::print_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  write_all(output_fd_, line);
}

void LinuxConsole::print_text(std::string_view text) {
  write_all(output_fd_, text);
}

Key LinuxConsole::poll_key() {
  return next_key(NO_WAIT);
}

Key LinuxConsole::wait_key() {
  return next_key(WAIT_FOREVER);
}

Key LinuxConsole::wait_key_for(std::chrono::milliseconds at_most) {
  auto until = std::chrono::steady_clock::now() + at_most;
  Key key = next_key(static_cast<int>(at_most.count()));
  // An ended input answers at once; sleeping out the time keeps a caller that loops on this from
  // spinning.
  if (key.kind == Key::Kind::input_ended) std::this_thread::sleep_until(until);
  return key;
}

LinuxConsole::Read LinuxConsole::read_byte(int timeout_ms, unsigned char& byte) {
  for (;;) {
    struct pollfd ready {};
    ready.fd = keyboard_.fd();
    ready.events = POLLIN;
    int count = ::poll(&ready, 1, timeout_ms);
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) return Read::none;
    // A hang-up or error that poll reports also comes here, and read then tells whether bytes are
    // left or the input has ended.
    ssize_t got = ::read(keyboard_.fd(), &byte, 1);
    if (got == 1) return Read::byte;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      if (timeout_ms == NO_WAIT) return Read::none;
      continue;
    }
    return Read::ended;
  }
}

Key LinuxConsole::next_key(int timeout_ms) {
  if (input_ended_) return ended_key();
  keyboard_.enter_raw_mode();
  unsigned char first = 0;
  // The held-back byte was typed before anything still unread, so it goes first.
  if (pending_) {
    first = *pending_;
    pending_.reset();
  } else {
    Read result = read_byte(timeout_ms, first);
    if (result == Read::none) return Key{};
    if (result == Read::ended) {
      input_ended_ = true;
      return ended_key();
    }
  }
  return keyboard_.is_terminal() ? terminal_key(first) : pipe_key(first);
}

Key LinuxConsole::pipe_key(unsigned char first) {
  if (first != 0) return plain_key(first);
  unsigned char second = 0;
  // A 0 announces a scan code, so this wait has no limit, whatever the caller's timeout. If the
  // input ends first, the 0 is dropped and the end reported.
  if (read_byte(WAIT_FOREVER, second) != Read::byte) {
    input_ended_ = true;
    return ended_key();
  }
  return extended_key(second);
}

Key LinuxConsole::terminal_key(unsigned char first) {
  if (first == 0) return extended_key(scan_code::CTRL_AT);
  if (first == ESCAPE_CHAR) return escape_key();
  return plain_key(first);
}

Key LinuxConsole::escape_key() {
  unsigned char intro = 0;
  // The ESC key and the start of a sequence send the same byte; only the time until the next one
  // tells them apart.
  if (read_byte(SEQUENCE_WAIT_MS, intro) != Read::byte) return plain_key(ESCAPE_CHAR);
  if (intro != CSI_INTRO && intro != SS3_INTRO) {
    // ESC followed by "x" is two keys: ESC now, "x" at the next request. The slot is free here, as
    // next_key emptied it before decoding.
    pending_ = intro;
    return plain_key(ESCAPE_CHAR);
  }
  std::string sequence(1, static_cast<char>(intro));
  unsigned char c = 0;
  while (sequence.size() < LONGEST_SEQUENCE && read_byte(SEQUENCE_WAIT_MS, c) == Read::byte) {
    sequence += static_cast<char>(c);
    // The second "[" lies in the range that ends a sequence. Without this exception "[[A" would
    // stop there and its "A" would arrive as a typed letter.
    bool linux_console_function_key = sequence == "[[";
    if (intro == SS3_INTRO || (ends_csi(c) && !linux_console_function_key)) {
      return extended_key(scan_code_of_sequence(sequence));
    }
  }
  // A sequence that breaks off, or reaches the length limit without an end, becomes one unknown
  // key.
  return extended_key(scan_code::UNKNOWN);
}

void LinuxConsole::write_to_terminal(std::string_view text) {
  if (output_is_terminal_) write_all(output_fd_, text);
}

void LinuxConsole::clear_screen() {
  write_to_terminal(clear_screen_sequence());
}

void LinuxConsole::set_text_colour(int foreground, int background) {
  write_to_terminal(colour_sequence(foreground, background));
}

void LinuxConsole::show_screen_image(std::string_view file_name) {
  LinuxInputFile file(resolve_file_name(file_name));
  // All rows are decoded before the first byte is written.
  std::vector<ScreenRow> rows = screen_image_rows(read_at_most(file, SCREEN_IMAGE_MOST_BYTES));
  write_all(output_fd_,
            output_is_terminal_ ? screen_rows_as_drawing(rows) : screen_rows_as_lines(rows));
}

}  // namespace kw
