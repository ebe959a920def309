/*
 * Tests the configuration file from finding its directory through reading, changing and checking
 * it to writing it back, on an in-memory platform. Reading takes items in groups of 23 lines and
 * keeps the last group; writing turns the lines back into text with CR LF ends. The tests hold the
 * two sides to one rule: what is saved must read back as the same items, and what would not is
 * refused with the old file left as it was. They also cover the size bound, the reuse of a reader,
 * and the different column checks of tool and guard.
 */
#include "common/config.h"

#include <gtest/gtest.h>

#include "common/items.h"
#include "tests/fakes/memory_platform.h"
#include "tests/unit/sample_config.h"

namespace kw {
namespace {

using testing::MemoryPlatform;

// The name must match exactly, in upper case and with nothing before the equals sign, and the
// first match wins. An empty value counts as not set. A slash is added unless the value already
// ends in a slash or a backslash.
TEST(FindConfigDir, TakesTheFirstUpperCaseEntry) {
  struct Case {
    std::vector<std::string> environment;
    std::string dir;
  } cases[] = {
      {{}, "/etc/kronwave/"},
      {{"PATH=/bin", "KRONWAVE="}, "/etc/kronwave/"},
      {{"KRONWAVE=/d/time"}, "/d/time/"},
      {{"KRONWAVE=/d/time/"}, "/d/time/"},
      {{"KRONWAVE=D:\\TIME\\"}, "D:\\TIME\\"},
      {{"kronwave=/lower", "KRONWAVE=/upper"}, "/upper/"},
      {{"KRONWAVE =/blank", "KRONWAVE=/first", "KRONWAVE=/second"}, "/first/"},
      {{"KRONWAVEX=/x"}, "/etc/kronwave/"},
  };
  for (const Case& c : cases) {
    MemoryPlatform platform;
    platform.system.environment = c.environment;
    EXPECT_EQ(find_config_dir(platform.system), c.dir);
  }
}

TEST(LoadConfig, ReadsOneGroupAndRewritesItByteForByte) {
  MemoryPlatform platform;
  platform.files.files["/cfg/Kronwave.cfg"] = sample_config_text();
  ConfigFile config = load_config(platform.files, "/cfg/");
  EXPECT_EQ(config.line(1), "Type of Time  (S/W)= W");
  EXPECT_EQ(config_value(config, LINE_VERSION), "1.31");
  save_config(platform.files, "/cfg/", config);
  EXPECT_EQ(platform.files.files["/cfg/Kronwave.cfg"], sample_config_text());
}

// Every reading through one reader gives the file as it is at that moment:
// the caller's changes to an earlier reading, a changed file, a file that
// has gone or runs short never show through.
TEST(ConfigReader, EachReadingGivesTheFileAsItIsNow) {
  MemoryPlatform platform;
  // Refers to the stored text itself, so assigning to it changes the file between two readings.
  std::string& file = platform.files.files["/cfg/Kronwave.cfg"];
  std::string sample = sample_config_text();
  std::string summer = sample;
  summer.replace(summer.find("= W"), 3, "= S");
  ConfigReader reader;

  file = sample;
  ConfigFile config = reader.load(platform.files, "/cfg/");
  // Changes only the caller's copy; the next reading must still give the W that is in the file.
  set_config_line(config, LINE_CLOCK_TYPE, "S");
  EXPECT_EQ(reader.load(platform.files, "/cfg/").lines, read_config_text(sample).lines);

  file = summer;
  EXPECT_EQ(reader.load(platform.files, "/cfg/").lines, read_config_text(summer).lines);

  // Without its last line the group is incomplete and the reading fails. The good file put back
  // next must read normally, so a failed reading may leave nothing behind in the reader.
  file = sample.substr(0, sample.rfind("Sharemode"));
  EXPECT_THROW(reader.load(platform.files, "/cfg/"), OperationFailed);
  file = summer;
  EXPECT_EQ(reader.load(platform.files, "/cfg/").lines, read_config_text(summer).lines);

  platform.files.files.erase("/cfg/Kronwave.cfg");
  EXPECT_THROW(reader.load(platform.files, "/cfg/"), OperationFailed);
  // Stored by its key and not through the reference above, which ended with the erased entry.
  platform.files.files["/cfg/Kronwave.cfg"] = sample;
  EXPECT_EQ(reader.load(platform.files, "/cfg/").lines, read_config_text(sample).lines);
}

// Passes the configuration just saved along with the reading. The result must still be the lines
// as the reader gives them from the file, not the lines as they were in memory.
TEST(ConfigReader, ATextJustSavedGivesWhatReadingItWould) {
  MemoryPlatform platform;
  platform.files.files["/cfg/Kronwave.cfg"] = sample_config_text();
  ConfigReader reader;
  ConfigFile config = reader.load(platform.files, "/cfg/");
  // Trailing blanks and lone carriage returns as kept in memory, line 3 with
  // another version: the file says what reading gives.
  config.line(LINE_VERSION) = "Version            = 0.9";
  config.line(LINE_VIRUS_COMMAND) += "  ";
  config.line(LINE_LOG_NAME) = "Logsystem Name     = a\rb \r ";
  config.line(20) = "Reserved 1         = \t";
  save_config(platform.files, "/cfg/", config);
  const std::string& saved = platform.files.files["/cfg/Kronwave.cfg"];
  ConfigFile read = read_config_text(saved);
  EXPECT_EQ(reader.load(platform.files, "/cfg/", config).lines, read.lines);
  EXPECT_EQ(reader.load(platform.files, "/cfg/", config).stored_text, saved);
  // Lines changed in memory after the save are not what the file holds.
  ConfigReader other;
  ConfigFile changed = config;
  set_config_line(changed, LINE_CLOCK_TYPE, "S");
  EXPECT_EQ(other.load(platform.files, "/cfg/", changed).lines, read.lines);
}

TEST(LoadConfig, LastWholeGroupCounts) {
  std::string text = sample_config_text();
  std::string second = text;
  second.replace(second.find("= W"), 3, "= S");
  ConfigFile config = read_config_text(text + second);
  EXPECT_EQ(config.line(1), "Type of Time  (S/W)= S");
}

TEST(LoadConfig, GroupCutShortFails) {
  std::string text = sample_config_text();
  std::string without_last = text.substr(0, text.rfind("Sharemode"));
  EXPECT_THROW(read_config_text(without_last), OperationFailed);
  // A comma splits a value into two items and the last group runs short.
  std::string with_comma = text;
  // The comma makes 24 items of the first 23 lines. With the second text that is 47, two groups of
  // 23 and one item over, and that started third group fails the reading.
  with_comma.replace(with_comma.find("= scan"), 6, "= scan,now");
  EXPECT_THROW(read_config_text(with_comma + text), OperationFailed);
}

TEST(LoadConfig, EmptyLinesAfterTheLastLineStartNoGroup) {
  ConfigFile config = read_config_text(sample_config_text() + "\r\n  \r\n");
  EXPECT_EQ(config.line(1), "Type of Time  (S/W)= W");
}

// No item at all is not a group cut short: nothing is thrown, and the lines stay empty.
TEST(LoadConfig, EmptyFileLeavesEveryLineEmpty) {
  ConfigFile config = read_config_text("");
  for (const std::string& line : config.lines) EXPECT_EQ(line, "");
}

// Valid groups over and over, far past what any configuration holds: every
// reader refuses it as damaged data, having read no more than the bound.
TEST(LoadConfig, AHugeFileIsDamagedDataReadOnlyUpToTheBound) {
  MemoryPlatform platform;
  platform.files.files["/cfg/Kronwave.cfg"] = huge_config(sample_config_text());
  // The files arrive in chunks, so a reader may go past the bound by the one chunk that shows it.
  std::size_t most_read = CONFIG_MOST_BYTES + platform.files.chunk_size;

  EXPECT_THROW(load_config(platform.files, "/cfg/"), OperationFailed);
  EXPECT_LE(platform.files.bytes_read, most_read);

  // The count adds up over readings and is set back before each one, or the limit would cover them
  // all together.
  platform.files.bytes_read = 0;
  ConfigReader reader;
  EXPECT_THROW(reader.load(platform.files, "/cfg/"), OperationFailed);
  EXPECT_LE(platform.files.bytes_read, most_read);

  platform.files.bytes_read = 0;
  EXPECT_THROW(read_config(*platform.files.open_for_reading("/cfg/Kronwave.cfg")), OperationFailed);
  EXPECT_LE(platform.files.bytes_read, most_read);

  platform.files.bytes_read = 0;
  // This check answers that the file has changed where the readers throw.
  EXPECT_TRUE(config_changed(platform.files, "/cfg/", ConfigFile{}));
  EXPECT_LE(platform.files.bytes_read, most_read);
}

// Up to the bound, every group is read and the last one counts, as ever;
// one group more is one too many.
TEST(LoadConfig, GroupsUpToTheBoundAreReadAsEver) {
  std::string summer = sample_config_text();
  summer.replace(summer.find("= W"), 3, "= S");
  // Repeats the sample while two more groups would still fit. After the last addition there is
  // room for one group but not for two, so the text with one summer group is read and the text
  // with two is refused. Both kinds of group have the same size.
  std::string text;
  while (text.size() + 2 * summer.size() <= CONFIG_MOST_BYTES) text += sample_config_text();
  text += summer;
  EXPECT_EQ(read_config_text(text).line(1), "Type of Time  (S/W)= S");
  EXPECT_THROW(read_config_text(text + summer), OperationFailed);
}

// A rewrite never makes a file that reading would refuse.
TEST(SaveConfig, TextBeyondTheBoundIsNotWritten) {
  MemoryPlatform platform;
  platform.files.files["/cfg/Kronwave.cfg"] = sample_config_text();
  ConfigFile config = load_config(platform.files, "/cfg/");
  // The value alone fills the bound, so the rest of the text takes the whole over it.
  set_config_line(config, LINE_EVENT_FILE, std::string(CONFIG_MOST_BYTES, 'k'));
  EXPECT_THROW(save_config(platform.files, "/cfg/", config), OperationFailed);
  EXPECT_EQ(platform.files.files["/cfg/Kronwave.cfg"], sample_config_text());
}

TEST(LoadConfig, MissingFileFails) {
  MemoryPlatform platform;
  EXPECT_THROW(load_config(platform.files, "/cfg/"), OperationFailed);
}

// The equals sign is in column 20 and a blank in column 21, so the value begins in column 22. The
// log name's line has nothing from there on and gives an empty value instead of an error.
TEST(ConfigValue, FromColumn22AndTrailingBlanksLost) {
  std::string text = sample_config_text();
  text.replace(text.find("= 1.31"), 6, "= 1.31  ");
  ConfigFile config = read_config_text(text);
  EXPECT_EQ(config_value(config, LINE_VERSION), "1.31");
  EXPECT_EQ(config_value(config, LINE_LOG_NAME), "");
}

TEST(SetConfigLine, KeyFieldAndValue) {
  ConfigFile config = read_config_text(sample_config_text());
  set_config_line(config, LINE_CLOCK_TYPE, "S");
  EXPECT_EQ(config.line(1), "Type of Time  (S/W)= S");
  set_config_line_own_value(config, LINE_LOG_NAME);
  EXPECT_EQ(config.line(18), "Logsystem Name     = ");
  // The version line is written as 1.31 whatever memory holds, so a damaged one does not reach the
  // file.
  config.line(3) = "Version            = 1.31x";
  EXPECT_NE(config_text(config).find("Version            = 1.31\r\n"), std::string::npos);
}

// A write that fails must leave the old bytes complete, not an empty or partly written file.
TEST(SaveConfig, FailedWriteKeepsTheOldFile) {
  MemoryPlatform platform;
  platform.files.files["/cfg/Kronwave.cfg"] = sample_config_text();
  platform.files.unwritable.insert("/cfg/Kronwave.cfg");
  ConfigFile config = read_config_text(sample_config_text());
  set_config_line(config, LINE_CLOCK_TYPE, "S");
  EXPECT_THROW(save_config(platform.files, "/cfg/", config), OperationFailed);
  EXPECT_EQ(platform.files.files["/cfg/Kronwave.cfg"], sample_config_text());
}

// Saving compares the new text with the bytes last known to be in the file. The first save after
// loading writes nothing, the changed line causes one replacement, and the repeated save finds its
// own text already stored.
TEST(SaveConfig, TextEqualToTheStoredBytesWritesNothing) {
  MemoryPlatform platform;
  platform.files.files["/cfg/Kronwave.cfg"] = sample_config_text();
  ConfigFile config = load_config(platform.files, "/cfg/");
  save_config(platform.files, "/cfg/", config);
  EXPECT_EQ(platform.files.replacements, 0);
  set_config_line(config, LINE_CLOCK_TYPE, "S");
  save_config(platform.files, "/cfg/", config);
  save_config(platform.files, "/cfg/", config);
  EXPECT_EQ(platform.files.replacements, 1);
  // Line ends other than CR LF are bytes that differ: the file is rewritten.
  std::string lf_lines = sample_config_text();
  // Removes the carriage returns one at a time until none is found, which leaves line feeds alone
  // as line ends.
  for (std::size_t at; (at = lf_lines.find('\r')) != std::string::npos;) lf_lines.erase(at, 1);
  platform.files.files["/cfg/Kronwave.cfg"] = lf_lines;
  ConfigFile from_lf = load_config(platform.files, "/cfg/");
  save_config(platform.files, "/cfg/", from_lf);
  EXPECT_EQ(platform.files.files["/cfg/Kronwave.cfg"], sample_config_text());
}

// Commas, line ends, NUL and the byte 0x1A are refused. Leading blanks, tabs, semicolons and an
// empty value are all storable.
TEST(StorableValue, RefusesWhatWouldNotReadBackAsOneItem) {
  for (std::string_view value : {"NEW96.krw", " X.krw", "", "a;b", "tab\there"}) {
    EXPECT_TRUE(storable_value(value)) << value;
  }
  for (std::string_view value : {"A,B.krw", "A\r\nB", "A\nB", "A\rB", "A\x1a", ","}) {
    EXPECT_FALSE(storable_value(value)) << value;
  }
  // The length is given because a plain literal would end at the NUL and test only "A".
  EXPECT_FALSE(storable_value(std::string_view("A\0B", 3)));
}

TEST(SaveConfig, TextThatWouldNotReadBackIsNotWritten) {
  struct Row {
    int line;
    const char* text;
  } rows[] = {
      {20, ""},  // a line made only of "," reads as an empty item
      {16, "Virus Name         = scan,now"},
      {18, "Logsystem Name     = a.log\r\nforged entry"},
      {14, "File KRW-system    = x\x1a"},
      {8, "Date Changer       = \n"},
  };
  for (const Row& row : rows) {
    // A new platform for each row, so a text wrongly saved by one row cannot affect the next.
    MemoryPlatform platform;
    platform.files.files["/cfg/Kronwave.cfg"] = sample_config_text();
    ConfigFile config = load_config(platform.files, "/cfg/");
    config.line(row.line) = row.text;
    EXPECT_THROW(save_config(platform.files, "/cfg/", config), OperationFailed) << row.line;
    EXPECT_EQ(platform.files.files["/cfg/Kronwave.cfg"], sample_config_text()) << row.line;
  }
  // Trailing blanks are dropped on reading and still give the same value.
  MemoryPlatform platform;
  ConfigFile config = read_config_text(sample_config_text());
  set_config_line_own_value(config, LINE_LOG_NAME);
  config.line(LINE_VIRUS_COMMAND) += "   ";
  EXPECT_NO_THROW(save_config(platform.files, "/cfg/", config));
}

// Whether the real reader gives back the 23 lines of `text`, one item each,
// trailing blanks dropped: what save_config's own check must agree with.
bool reader_gives_back(const ConfigFile& config, const std::string& text) {
  ItemReader reader(text);
  for (int n = 1; n <= CONFIG_LINES; ++n) {
    // Puts in the version that config_text writes, since the line in memory may differ from it.
    std::string line = n == LINE_VERSION ? "Version            = 1.31" : config.line(n);
    // For a line of blanks only, the search gives npos, and npos + 1 is 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    std::optional<std::string> item = reader.next_item();
    if (!item || *item != line) return false;
  }
  // Items left over mean that some line was read as more than one.
  return reader.at_end();
}

// Compares save_config's verdict with that of the real reader for many awkward lines. Refusing too
// much fails the test just as saving too much does.
TEST(SaveConfig, RefusesExactlyWhatTheReaderWouldNotGiveBack) {
  using namespace std::string_literals;
  // The s suffix keeps the characters after a NUL, which a plain literal would lose.
  const std::string lines[] = {
      "X",   "X   ",   "X \t ",  " X",     "\tX",   "",           " ",      "\t",    "   ", "X\r",
      "\rX", "\r",     "X\r \r", "X \r  ", "X\x1a", "\x1a",       "X,",     ",X",    ",",   "X\n",
      "\nX", "X\r\nY", "X\0Y"s,  "\0"s,    "X\tY ", "\x7f\xff X", "X \n  ", "X\r\r",
  };
  // The first, a middle and the last line, as the last has no further line after it to be confused
  // with.
  for (int n : {1, 12, CONFIG_LINES}) {
    for (const std::string& line : lines) {
      MemoryPlatform platform;
      platform.files.files["/cfg/Kronwave.cfg"] = sample_config_text();
      ConfigFile config = load_config(platform.files, "/cfg/");
      config.line(n) = line;
      // Worked out before the save, from the same lines that the save is about to judge.
      bool expected = reader_gives_back(config, config_text(config));
      bool saved = true;
      try {
        save_config(platform.files, "/cfg/", config);
      } catch (const OperationFailed&) {
        saved = false;
      }
      EXPECT_EQ(saved, expected) << "line " << n << ": \"" << line << "\"";
    }
  }
}

// Sets the line as it is, without the key field, so a test can put the equals sign in a wrong
// place or leave it out.
ConfigFile with_line(int n, std::string text) {
  ConfigFile config = read_config_text(sample_config_text());
  config.line(n) = std::move(text);
  return config;
}

// In the second check the extra blank moves the equals sign from column 20 to 21, and that one
// line is enough to be fatal. An empty configuration fails as well, having no equals sign in any
// line.
TEST(CheckConfigColumns, ToolTestsEveryLine) {
  EXPECT_FALSE(check_config_columns(read_config_text(sample_config_text()), Program::tool).fatal);
  EXPECT_TRUE(check_config_columns(with_line(15, "Type Date for Virus = W1"), Program::tool).fatal);
  EXPECT_TRUE(check_config_columns(read_config_text(""), Program::tool).fatal);
}

TEST(CheckConfigColumns, GuardPrintsABadLineAmongTenToEighteen) {
  ColumnCheck middle =
      check_config_columns(with_line(15, "Type Date for Virus W1"), Program::guard);
  EXPECT_FALSE(middle.fatal);
  EXPECT_EQ(middle.line_to_print, "Type Date for Virus W1");

  ConfigFile two_bad = with_line(12, "Zone Time +1");
  two_bad.line(16) = "Virus scan";
  EXPECT_EQ(check_config_columns(two_bad, Program::guard).line_to_print, "Zone Time +1");

  for (int n : {1, 9, 19, 23}) {
    ColumnCheck edge = check_config_columns(with_line(n, "no equals sign here"), Program::guard);
    EXPECT_TRUE(edge.fatal) << n;
  }
  ColumnCheck first = check_config_columns(with_line(4, "x"), Program::guard);
  // A bad line before the tolerated range gives no line to print.
  EXPECT_FALSE(first.line_to_print.has_value());
}

}  // namespace
}  // namespace kw
