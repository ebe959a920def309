// Memory for the many small objects of a run (texts, configuration lines,
// handlers): blocks of a few sizes cut from one fixed arena and reused
// through a free list for each size. A run lasts a fraction of a second, and
// the general allocator spends most of its work there on first use (a heap
// set up, every size found empty); in active mode the free lists keep the
// arena from growing. Larger blocks, and every block once the arena is used
// up, come from malloc.
//
// The programs' operator new and delete (operator_new.cpp) hand out these
// blocks; the tests and the sanitizer builds keep the standard ones.
//
// One thread only: the arena and its free lists have no lock. The two
// programs run a single thread; a program that starts a second thread that
// allocates must not link operator_new.cpp (or must give this a lock first).
//
// Size classes: a block of n bytes comes from class ceil(n / 16) (n = 0
// counts as 1), which holds 16 bytes a step, up to 1,024 bytes; a block
// given back serves only requests of its own class.
#pragma once

#include <cstddef>

namespace kw {

// A block of at least `size` bytes, aligned as operator new aligns; null
// only when malloc has no memory left.
void* take_block(std::size_t size) noexcept;

// Gives back a block of take_block (or null, which is nothing).
void give_back_block(void* block) noexcept;

}  // namespace kw
