// The programs' operator new and delete: the small blocks of
// linux/small_blocks.h. Linked into the two programs only.
#include <new>

#include "linux/process/small_blocks.h"

void* operator new(std::size_t size) {
  void* block = kw::take_block(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* operator new[](std::size_t size) {
  return ::operator new(size);
}

void operator delete(void* block) noexcept {
  kw::give_back_block(block);
}

void operator delete[](void* block) noexcept {
  kw::give_back_block(block);
}

void operator delete(void* block, std::size_t) noexcept {
  kw::give_back_block(block);
}

void operator delete[](void* block, std::size_t) noexcept {
  kw::give_back_block(block);
}
