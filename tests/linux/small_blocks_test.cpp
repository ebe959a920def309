// The programs' small blocks: aligned as operator new aligns, never shared
// while taken, reused once given back, and from malloc when large or when
// the arena is used up.
#include "linux/process/small_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace kw {
namespace {

bool aligned(const void* block) {
  return reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t) == 0;
}

TEST(SmallBlocks, BlocksOfEverySizeAreAlignedAndApartWhileTaken) {
  std::vector<void*> taken;
  for (std::size_t size : {0, 1, 15, 16, 17, 100, 1023, 1024, 1025, 100000}) {
    void* block = take_block(size);
    ASSERT_NE(block, nullptr) << size;
    EXPECT_TRUE(aligned(block)) << size;
    std::memset(block, 0xab, size);
    taken.push_back(block);
  }
  EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), taken.size());
  for (void* block : taken) give_back_block(block);
  give_back_block(nullptr);
}

TEST(SmallBlocks, BlockGivenBackServesTheNextOfItsSize) {
  void* first = take_block(40);
  give_back_block(first);
  EXPECT_EQ(take_block(33), first);  // the same size class
  void* other = take_block(200);
  EXPECT_NE(other, first);
  give_back_block(other);
  give_back_block(first);
}

TEST(SmallBlocks, UsedUpArenaHandsOutBlocksFromMalloc) {
  constexpr std::size_t MORE_THAN_THE_ARENA = 2 * 1024 * 1024;
  constexpr std::size_t SIZE = 512;
  std::vector<unsigned char*> taken;
  for (std::size_t total = 0; total < MORE_THAN_THE_ARENA; total += SIZE) {
    auto* block = static_cast<unsigned char*>(take_block(SIZE));
    ASSERT_NE(block, nullptr);
    block[0] = static_cast<unsigned char>(taken.size());
    block[SIZE - 1] = block[0];
    taken.push_back(block);
  }
  for (std::size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(taken[i][0], static_cast<unsigned char>(i));
    EXPECT_EQ(taken[i][SIZE - 1], static_cast<unsigned char>(i));
  }
  EXPECT_EQ(std::set<unsigned char*>(taken.begin(), taken.end()).size(), taken.size());
  for (unsigned char* block : taken) give_back_block(block);
}

}  // namespace
}  // namespace kw
