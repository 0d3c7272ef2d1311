// SPDX-License-Identifier: MIT
// Where the calling thread's allocations go. A run that lives in memory of its own (an arena,
// frontends/stepped/) sets the route while its code runs, so that a copy of that memory is a
// copy of the run. An object that the other side calls (the machine, called by its window; a
// file being written, called by the game) allocates where it lives, whoever calls it: a run
// copied back then finds all of itself in its memory, and the host all of itself in its own.
#pragma once

namespace heap_route {

// The heap the thread allocates from now: null for the C library's.
void* current();
void set(void* heap);
// The heap whose memory holds `p` (its heap or its program's stack): null for the C library's.
void* holding(const void* p);
// Tells holding() how to find a heap by an address; set by the heaps' own code.
void set_finder(void* (*find)(const void* p));

}  // namespace heap_route

// While one is held, the thread allocates from `heap` (null: the C library's).
class HeapRoute {
 public:
  explicit HeapRoute(void* heap) : before_(heap_route::current()) { heap_route::set(heap); }
  ~HeapRoute() { heap_route::set(before_); }
  HeapRoute(const HeapRoute&) = delete;
  HeapRoute& operator=(const HeapRoute&) = delete;

 private:
  void* before_;
};

// While one is held, the thread allocates where `object` lives.
class AllocateBeside : public HeapRoute {
 public:
  explicit AllocateBeside(const void* object) : HeapRoute(heap_route::holding(object)) {}
};
