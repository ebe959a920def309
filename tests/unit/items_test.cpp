#include "common/items.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
}  // namespace kw
