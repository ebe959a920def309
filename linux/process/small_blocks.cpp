/*
 * Small requests are served by popping the free list of their size class, or else by cutting a new
 * piece off the arena. The class is written once, when the piece is cut, and outlives each reuse
 * because the free-list link overlays only the block behind it.
 */
#include "linux/process/small_blocks.h"

#include <cstdint>
#include <cstdlib>

namespace kw {

namespace {

// Block sizes go up in steps of the alignment; a block's first step holds
// its size class, so that a block given back without its size finds its list.
constexpr std::size_t STEP = alignof(std::max_align_t);
constexpr std::size_t LARGEST_SMALL_BLOCK = 1024;
constexpr std::size_t SIZE_CLASSES = LARGEST_SMALL_BLOCK / STEP + 1;
constexpr std::size_t ARENA_BYTES = 512 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

alignas(STEP) unsigned char arena[ARENA_BYTES];
std::size_t arena_used = 0;
FreeBlock* free_blocks[SIZE_CLASSES] = {};

bool in_arena(const void* block) {
  auto at = reinterpret_cast<std::uintptr_t>(block);
  auto start = reinterpret_cast<std::uintptr_t>(arena);
  return at >= start && at < start + ARENA_BYTES;
}

std::size_t& size_class_of(void* block) {
  return *reinterpret_cast<std::size_t*>(static_cast<unsigned char*>(block) - STEP);
}

}  // namespace

void* take_block(std::size_t size) noexcept {
  if (size > LARGEST_SMALL_BLOCK) return std::malloc(size);
  std::size_t size_class = (size + STEP - 1) / STEP;
  if (size_class == 0) size_class = 1;
  if (FreeBlock* reused = free_blocks[size_class]) {
    free_blocks[size_class] = reused->next;
    return reused;
  }
  // The extra step holds the size class: with a step of 16, a request of 40 bytes is class 3 and
  // takes 16 + 48 = 64 bytes.
  std::size_t whole = STEP + size_class * STEP;
  if (ARENA_BYTES - arena_used < whole) return std::malloc(size);
  void* block = arena + arena_used + STEP;
  arena_used += whole;
  size_class_of(block) = size_class;
  return block;
}

void give_back_block(void* block) noexcept {
  // The address decides, since a block from malloc has no size class in front of it; null also
  // goes this way, and free ignores it.
  if (!in_arena(block)) {
    std::free(block);
    return;
  }
  std::size_t size_class = size_class_of(block);
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = free_blocks[size_class];
  free_blocks[size_class] = freed;
}

}  // namespace kw
