// SPDX-License-Identifier: MIT
#include "frontends/stepped/run_copy.h"

#include <cstring>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The stack's bytes are copied whole: the sanitizer's notes of which of them belong to live
// frames do not apply to the copy.
void forget_stack_notes(Arena& arena) {
#if defined(__SANITIZE_ADDRESS__)
  __asan_unpoison_memory_region(arena.stack_base(), arena.stack_bytes());
#else
  (void)arena;
#endif
}

}  // namespace

RunCopyHeader run_copy_header(const Arena& arena, const SteppedMachine& m) {
  return run_copy_header(arena, m.stack_in_use());
}

RunCopyHeader run_copy_header(const Arena& arena, const void* stack_in_use) {
  const auto* from = static_cast<const std::byte*>(stack_in_use);
  // The two stack numbers add up to the whole stack: with 65,536 bytes and `from` 60,000 above the
  // base they are 60,000 and 5,536. put_run_back() checks that sum.
  return {arena.heap_used(), std::uint64_t(from - arena.stack_base()),
          std::uint64_t(arena.stack_top() - from)};
}

std::size_t run_copy_size(const RunCopyHeader& h) {
  return sizeof h + h.heap_bytes + h.stack_bytes;
}

// The run must not go on between taking `h` and this call, or the sizes no longer match what is in
// use.
void copy_run(Arena& arena, const RunCopyHeader& h, std::byte* out) {
  std::memcpy(out, &h, sizeof h);
  arena.open_heap();
  std::memcpy(out + sizeof h, arena.heap(), h.heap_bytes);
  arena.close_heap();
  forget_stack_notes(arena);
  std::memcpy(out + sizeof h + h.heap_bytes, arena.stack_base() + h.stack_from, h.stack_bytes);
}

bool put_run_back(Arena& arena, const std::byte* in, std::size_t size) {
  RunCopyHeader h;
  if (size < sizeof h) return false;
  std::memcpy(&h, in, sizeof h);
  // Everything is checked before the first write, so a refused copy leaves the arena as it was.
  if (size < run_copy_size(h) || !arena.heap_fits(h.heap_bytes) ||
      h.stack_from + h.stack_bytes != arena.stack_bytes())
    return false;
  arena.open_heap();
  std::memcpy(arena.heap(), in + sizeof h, h.heap_bytes);
  arena.close_heap();
  forget_stack_notes(arena);
  // The caller must be on another stack than the arena's, whose frames are overwritten here; bytes
  // below `stack_from` keep what they held.
  std::memcpy(arena.stack_base() + h.stack_from, in + sizeof h + h.heap_bytes, h.stack_bytes);
  return true;
}
