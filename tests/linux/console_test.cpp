/*
 * Checks the Linux console without a terminal. Keys are written into a pipe whose reading end
 * serves as the keyboard, so a test decides which bytes are waiting and when the input ends.
 * Escape sequences go straight to the function that turns them into scan codes. Screen images are
 * built byte by byte in a temporary directory and shown on a console whose output is a plain file,
 * which is then read back.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/error_path.h"
#include "linux/console/console.h"
#include "linux/console/key_sequences.h"
#include "linux/console/screen_image.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

Key key(std::string text) {
  return Key{Key::Kind::key, std::move(text)};
}

void expect_key(const Key& got, const Key& expected) {
  EXPECT_EQ(got.kind, expected.kind);
  EXPECT_EQ(got.text, expected.text);
}

// Owns both ends of a pipe. An end of -1 counts as closed already, so a test that closes one early
// must store -1 there, or the destructor would close that number a second time.
struct Pipe {
  Pipe() {
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int fds[2] = {-1, -1};
};

class PipeKeysTest : public ::testing::Test {
 protected:
  void type(std::string_view bytes) {
    ASSERT_EQ(::write(keys.fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void end_input() {
    ::close(keys.fds[1]);
    keys.fds[1] = -1;
  }

  Pipe keys;
  // Members are built in the order declared: the pipe must exist before its reading end is handed
  // over, and it outlives both of its users.
  TerminalMode keyboard{keys.fds[0]};
  LinuxConsole console{keyboard, STDOUT_FILENO};
};

TEST_F(PipeKeysTest, EachByteIsAKeyAndZeroStartsAnExtendedKey) {
  // The explicit lengths keep the zero byte, at which a plain C string would end. The seven bytes
  // make six keys, since zero and H are read together as one.
  type(std::string("a\r\x1b\x03", 4) + std::string("\0H", 2) + "[");
  end_input();
  for (const char* text : {"a", "\r", "\x1b", "\x03"}) expect_key(console.wait_key(), key(text));
  expect_key(console.poll_key(), key(std::string("\0H", 2)));
  expect_key(console.poll_key(), key("["));
  for (int i = 0; i < 2; ++i) {
    expect_key(console.poll_key(), Key{Key::Kind::input_ended, ""});
    expect_key(console.wait_key(), Key{Key::Kind::input_ended, ""});
  }
}

TEST_F(PipeKeysTest, PollingAnEmptyOpenInputGivesNoKey) {
  expect_key(console.poll_key(), Key{});
  type("x");
  expect_key(console.poll_key(), key("x"));
}

// Only lower bounds are tested: a busy machine may wait longer, never less.
TEST_F(PipeKeysTest, TimedWaitGivesAKeyAtOnceAndWaitsItsWholeTimeAfterTheEnd) {
  constexpr std::chrono::milliseconds WAIT{60};
  type("k");
  expect_key(console.wait_key_for(WAIT), key("k"));
  auto before = std::chrono::steady_clock::now();
  expect_key(console.wait_key_for(WAIT), Key{});
  EXPECT_GE(std::chrono::steady_clock::now() - before, WAIT);
  end_input();
  // Input that has ended has nothing left to wait for, yet each call must still take its full 60
  // ms; the second round shows that the end is lasting.
  for (int i = 0; i < 2; ++i) {
    before = std::chrono::steady_clock::now();
    expect_key(console.wait_key_for(WAIT), Key{Key::Kind::input_ended, ""});
    EXPECT_GE(std::chrono::steady_clock::now() - before, WAIT);
  }
}

TEST(KeySequences, TerminalSequencesBecomePcScanCodes) {
  struct Case {
    const char* sequence;
    unsigned char code;
  };
  // The numeric cases probe the parser: [024~ has a leading zero and still counts as 24, while
  // [4294967299~ is 2^32 + 3 and would pass for 3, the delete key, if it wrapped in 32 bits.
  for (const Case& c : {Case{"[A", scan_code::UP},
                        Case{"OB", scan_code::DOWN},
                        Case{"[1;5C", scan_code::RIGHT},
                        Case{"[D", scan_code::LEFT},
                        Case{"[H", scan_code::HOME},
                        Case{"OF", scan_code::END},
                        Case{"[4~", scan_code::END},
                        Case{"[5~", scan_code::PAGE_UP},
                        Case{"[6~", scan_code::PAGE_DOWN},
                        Case{"[2~", scan_code::INSERT},
                        Case{"[3~", scan_code::DEL},
                        Case{"OP", 59},
                        Case{"[[E", 63},
                        Case{"[15~", 63},
                        Case{"[17~", 64},
                        Case{"[21~", 68},
                        Case{"[23~", scan_code::F11},
                        Case{"[24~", scan_code::F12},
                        Case{"[99~", scan_code::UNKNOWN},
                        Case{"[024~", scan_code::F12},
                        Case{"[25~", scan_code::UNKNOWN},
                        Case{"[99999999999999~", scan_code::UNKNOWN},
                        Case{"[4294967299~", scan_code::UNKNOWN},
                        Case{"[2147483650;5~", scan_code::UNKNOWN},
                        Case{"[Z", scan_code::UNKNOWN},
                        Case{"Ox", scan_code::UNKNOWN}}) {
    EXPECT_EQ(scan_code_of_sequence(c.sequence), c.code) << c.sequence;
  }
}

// A screen-image file: marker, segment, offset, length, then the bytes.
std::string image_file(unsigned segment, unsigned offset, std::string_view cells) {
  std::string file(1, '\xfd');
  // Each word goes low byte first, so 0xB800 becomes 00 B8. Only 16 bits are stored, so no value
  // may exceed 65535.
  for (unsigned word : {segment, offset, static_cast<unsigned>(cells.size())}) {
    file += static_cast<char>(word & 0xFF);
    file += static_cast<char>(word >> 8);
  }
  return file + std::string(cells);
}

// Character and attribute pairs for `text`, all of one attribute.
std::string cells_of(std::string_view text) {
  std::string cells;
  for (char c : text) cells += std::string{c, '\x1e'};
  return cells;
}

class ScreenImageTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string output_path = dir / "out";
  int output_fd = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  TerminalMode keyboard{STDIN_FILENO};
  LinuxConsole console{keyboard, output_fd};

  ~ScreenImageTest() override { ::close(output_fd); }
};

TEST_F(ScreenImageTest, TextImageIsWrittenAsLinesWhenNotOnTerminal) {
  // With two bytes to a cell and 80 cells to a row, this is byte 164; rows and columns count from
  // zero.
  constexpr unsigned row_one_column_two = (80 + 2) * 2;
  // Four cells and 74 blanks make 78, which fill columns 2 to 79, so that row_two starts at column
  // 0 of the next row.
  std::string row_one = cells_of("Hi \xdb") + cells_of(std::string(76 - 2, ' '));
  std::string row_two = cells_of("\x01 ok   ");
  write_text(dir / "Fest.scr", image_file(0xB800, row_one_column_two, row_one + row_two));
  console.show_screen_image(dir / "FEST.SCR");
  // The empty row zero is not printed, the two columns before the image become spaces, and
  // trailing blanks are dropped.
  EXPECT_EQ(read_text(output_path), "  Hi \u2588\n\u263a ok\n");
}

TEST_F(ScreenImageTest, OtherMemoryOrShortFileFails) {
  // The first names a segment that is refused, the second keeps the seven header bytes but only
  // one of the two cell bytes, and the third ends inside the header.
  for (const std::string& file :
       {image_file(0xA000, 0, cells_of("x")), image_file(0xB000, 0, cells_of("x")).substr(0, 8),
        std::string("\xfd\x00\xb8", 3)}) {
    write_text(dir / "bad.scr", file);
    EXPECT_THROW(console.show_screen_image(dir / "bad.scr"), OperationFailed);
  }
  EXPECT_THROW(console.show_screen_image(dir / "missing.scr"), OperationFailed);
  for (const char* special : {"/dev/zero", "/dev/null"}) {
    EXPECT_THROW(console.show_screen_image(special), OperationFailed) << special;
  }
}

TEST_F(ScreenImageTest, ColoursAndClearingWriteNothingWhenNotOnTerminal) {
  console.set_text_colour(14, 1);
  console.clear_screen();
  console.print_text("a");
  console.print_line("b");
  EXPECT_EQ(read_text(output_path), "ab\n");
}

}  // namespace
}  // namespace kw
