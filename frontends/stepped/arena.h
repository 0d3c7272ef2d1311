// SPDX-License-Identifier: MIT
// Memory at fixed addresses that a run lives in whole: every object the run allocates (while
// an ArenaScope is held on its thread) comes from the arena's heap, and the program runs on
// the arena's own stack. Copying the heap's used bytes and the stack's used part is then a
// copy of the whole run, and copying them back puts the run back exactly where it was, in the
// same process (docs/libretro.md, "States").
//
// The heap hands out blocks in a few sizes to each power of two, with free lists per size, and
// never gives memory back, so its whole bookkeeping lies inside the bytes that are copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/pc/heap_route.h"

class Arena {
 public:
  // Reserves `heap_bytes` of address space (committed as used) and a stack of `stack_bytes`
  // with a guard page below it.
  Arena(std::size_t heap_bytes, std::size_t stack_bytes);
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // nullptr when the heap is full (the caller throws std::bad_alloc).
  void* allocate(std::size_t size, std::size_t align);
  void deallocate(void* p);
  bool owns(const void* p) const;
  // Whether `p` lies in the heap or on the program's stack.
  bool holds(const void* p) const;
  // Forgets everything allocated: only when nothing of the arena is in use any more.
  void clear();

  // The heap's bytes in use: everything from its start up to here.
  std::byte* heap() const { return heap_; }
  std::size_t heap_used() const;
  // Puts back a heap of `used` bytes (copied in by the caller) as the heap.
  bool heap_fits(std::size_t used) const { return used <= heap_bytes_; }
  // Around copying the heap whole, out or in: under the sanitizer its free blocks are marked
  // unusable, so the heap is opened for the copy, and closed after it by its book as it then
  // stands. Elsewhere they do nothing.
  void open_heap();
  void close_heap();

  // The program's stack: [stack_base, stack_top), growing down from the top.
  std::byte* stack_base() const { return stack_; }
  std::byte* stack_top() const { return stack_ + stack_bytes_; }
  std::size_t stack_bytes() const { return stack_bytes_; }

  // The arena the calling thread allocates from, if any.
  static Arena* current();
  // Any live arena whose heap `p` was allocated from.
  static Arena* owning(const void* p);
  // Any live arena holding `p`, in its heap or on its stack.
  static Arena* holding(const void* p);

 private:
  struct Book;
  Book& book() const;
  std::byte* map_ = nullptr;
  std::size_t map_bytes_ = 0;
  std::byte* heap_ = nullptr;
  std::size_t heap_bytes_ = 0;
  std::size_t high_water_ = 0;  // the most of the heap ever in use
  std::byte* stack_ = nullptr;
  std::size_t stack_bytes_ = 0;
};

// While one is held, the thread's allocations come from `arena`.
class ArenaScope : public HeapRoute {
 public:
  explicit ArenaScope(Arena& arena) : HeapRoute(&arena) {}
};
