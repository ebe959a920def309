#include "common/items.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/config.h"
#include "tests/fakes/memory_platform.h"
#include "tests/unit/sample_config.h"

namespace kw {
namespace {

std::vector<std::string> all_items(std::string_view text) {
  ItemReader reader(text);
  std::vector<std::string> items;
  while (!reader.at_end()) {
    std::optional<std::string> item = reader.next_item();
    if (!item) {
      items.push_back("<end>");
      break;
    }
    items.push_back(*item);
  }
  return items;
}

using Items = std::vector<std::string>;

TEST(ItemReader, SplitsAtCommasAndLineEnds) {
  EXPECT_EQ(all_items("a,b\r\nc\nd"), (Items{"a", "b", "c", "d"}));
  EXPECT_EQ(all_items(",x\r\n"), (Items{"", "x"}));
}

TEST(ItemReader, SkipsLeadingBlanksAndLineBreaksDropsTrailingBlanks) {
  EXPECT_EQ(all_items("  a  \r\n\r\n\t b c \r\n"), (Items{"a", "b c"}));
  EXPECT_EQ(all_items("1.31  \r\n"), (Items{"1.31"}));
}

TEST(ItemReader, LoneCarriageReturnIsPartOfTheItem) {
  EXPECT_EQ(all_items("a\rb\r\n"), (Items{"a\rb"}));
}

TEST(ItemReader, CtrlZEndsTheFile) {
  EXPECT_EQ(all_items("a\r\n\x1a"
                      "b\r\n"),
            (Items{"a"}));
  EXPECT_EQ(all_items("a\x1a"), (Items{"a"}));
}

TEST(ItemReader, LineBreaksAndBlanksAfterTheLastItemAreTheEnd) {
  EXPECT_EQ(all_items("a\r\n  \r\n\n"), (Items{"a"}));
  EXPECT_TRUE(ItemReader("").at_end());
  EXPECT_TRUE(ItemReader(" \r\n\x1a"
                         "b")
                  .at_end());
  ItemReader reader("\r\n");
  EXPECT_FALSE(reader.next_item().has_value());
}

// The items of `text` read from a file that hands out `chunk_size` bytes at
// a time.
std::vector<std::string> items_in_chunks(std::string_view text, std::size_t chunk_size) {
  testing::MemoryFileSystem files;
  files.files["f"] = std::string(text);
  files.chunk_size = chunk_size;
  std::unique_ptr<InputFile> file = files.open_for_reading("f");
  ItemReader reader(*file, text.size());
  std::vector<std::string> items;
  while (!reader.at_end()) {
    std::optional<std::string> item = reader.next_item();
    if (!item) break;
    items.push_back(*item);
  }
  return items;
}

TEST(ItemReader, AFileReadInChunksGivesTheItemsOfItsWholeText) {
  for (std::string_view text : {"a,b\r\nc\nd", "  a  \r\n\r\n\t b c \r\n", "a\rb\r\n",
                                "a\r\n\x1a"
                                "b\r\n",
                                "x\r", ",x\r\n,\r\n"}) {
    for (std::size_t chunk_size : {1, 2, 3, 4096}) {
      EXPECT_EQ(items_in_chunks(text, chunk_size), all_items(text)) << text << " " << chunk_size;
    }
  }
}

// Items end at the first comma, line end or Ctrl-Z wherever a chunk of the
// file ends, and a carriage return that no line feed follows stays in them.
TEST(ItemReader, ItemEndsAreFoundAcrossChunks) {
  struct Case {
    std::string_view text;
    Items items;
  } cases[] = {
      {"long item one,second\r\nthird", {"long item one", "second", "third"}},
      {"a\r\rb\r\n", {"a\r\rb"}},
      {"a\r,b", {"a\r", "b"}},
      {"ab\r", {"ab\r"}},
      {"ab\r\x1a", {"ab\r"}},
      {"ab  ,cd  \r\n", {"ab", "cd"}},
      {"ab\x1a,cd", {"ab"}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk_size : {1, 2, 3, 5, 4096}) {
      EXPECT_EQ(items_in_chunks(c.text, chunk_size), c.items) << c.text << " " << chunk_size;
    }
    EXPECT_EQ(all_items(c.text), c.items) << c.text;
  }
}

TEST(ItemReader, ReadsOnlyAsFarAsTheItemsTaken) {
  testing::MemoryFileSystem files;
  std::string lines;
  for (int i = 0; i < 1'000'000; ++i) lines += "1995,3,26,9,24,2,3\r\n";
  files.files["events"] = lines;
  std::unique_ptr<InputFile> file = files.open_for_reading("events");
  ItemReader reader(*file, lines.size());
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(reader.next_item().has_value());
  EXPECT_LE(files.bytes_read, files.chunk_size);
}

// A file read up to a bound: items the bound holds are read as ever, in
// any chunks; where the items need a byte past it, the read fails having
// taken no more than the bound and one chunk.
TEST(ItemReader, AFileIsReadUpToItsBoundAndIsDamagedPastIt) {
  constexpr std::size_t BOUND = 16;
  struct Case {
    std::string text;
    std::vector<std::string> items;  // what is read before the end or the failure
    bool damaged;
  } cases[] = {
      {"0123456789abcdef", {"0123456789abcdef"}, false},
      {"0123456789abcde\n", {"0123456789abcde"}, false},
      {"0123456789abcdef\n", {}, true},
      {"0123456789abcdefg", {}, true},
      {"0123,56789abcdefg", {"0123"}, true},
      {std::string(BOUND, '\n') + "x", {}, true},
      {std::string(BOUND, '\0') + "\n", {}, true},
      // Only what the items need counts: a Ctrl-Z ends the file.
      {"0123456789abcde\x1a" + std::string(100, 'x'), {"0123456789abcde"}, false},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk_size : {1, 3, 7, 16, 4096}) {
      SCOPED_TRACE(c.text + " in chunks of " + std::to_string(chunk_size));
      testing::MemoryFileSystem files;
      files.files["f"] = c.text;
      files.chunk_size = chunk_size;
      std::unique_ptr<InputFile> file = files.open_for_reading("f");
      ItemReader reader(*file, BOUND);
      std::vector<std::string> items;
      bool damaged = false;
      try {
        while (std::optional<std::string> item = reader.next_item()) items.push_back(*item);
      } catch (const OperationFailed&) {
        damaged = true;
      }
      EXPECT_EQ(items, c.items);
      EXPECT_EQ(damaged, c.damaged);
      EXPECT_LE(files.bytes_read, BOUND + chunk_size);
    }
  }
}

TEST(ConfigReader, AFileReadInChunksGivesTheLinesOfItsWholeText) {
  testing::MemoryFileSystem files;
  files.files["cfg"] = sample_config_text();
  files.chunk_size = 7;
  EXPECT_EQ(read_config(*files.open_for_reading("cfg")).lines,
            read_config_text(sample_config_text()).lines);
}

}  // namespace
}  // namespace kw
