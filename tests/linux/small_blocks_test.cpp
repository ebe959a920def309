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

// A block holds every byte of its size, and no two blocks taken together
// share a byte: sizes at each edge of a size class, filled to the last byte.
TEST(SmallBlocks, EveryBlockHoldsItsWholeSize) {
  std::vector<std::size_t> sizes;
  for (std::size_t edge = 16; edge <= 1040; edge += 16) {
    for (std::size_t size : {edge - 1, edge, edge + 1}) sizes.push_back(size);
  }
  for (int round = 0; round < 2; ++round) {
    std::vector<unsigned char*> taken;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      auto* block = static_cast<unsigned char*>(take_block(sizes[i]));
      ASSERT_NE(block, nullptr);
      std::memset(block, static_cast<int>(i % 251 + 1), sizes[i]);
      taken.push_back(block);
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      for (std::size_t at = 0; at < sizes[i]; ++at) {
        ASSERT_EQ(taken[i][at], static_cast<unsigned char>(i % 251 + 1))
            << "block of " << sizes[i] << " bytes, byte " << at;
      }
    }
    // Given back in the other order, the second round reuses the blocks.
    for (auto block = taken.rbegin(); block != taken.rend(); ++block) give_back_block(*block);
  }
}

// A block given back serves the next request of its own size class only:
// its class is the size rounded up to 16 bytes.
TEST(SmallBlocks, BlockGivenBackServesItsSizeClassOnly) {
  struct Row {
    std::size_t given_back;
    std::size_t asked;
    bool same_block;
  } rows[] = {
      {16, 16, true},  {16, 17, false},    {17, 32, true},      {32, 33, false},
      {1, 16, true},   {0, 16, true},      {0, 17, false},      {48, 47, true},
      {48, 32, false}, {1009, 1024, true}, {1024, 1025, false}, {1008, 1009, false},
  };
  for (const Row& row : rows) {
    void* first = take_block(row.given_back);
    give_back_block(first);
    void* next = take_block(row.asked);
    EXPECT_EQ(next == first, row.same_block) << row.given_back << " then " << row.asked;
    give_back_block(next);
    if (next != first) {
      // Leave no block of the first size in its free list for later rows.
      EXPECT_EQ(take_block(row.given_back), first);
    }
  }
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
