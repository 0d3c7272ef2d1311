// SPDX-License-Identifier: MIT
// A copy of a run's whole memory: the heap its arena has in use and the used part of its
// program's stack (docs/libretro.md, "States"). Put back, the run is where the copy was made,
// its machine, its tables and its program's place in its code; only the same arena, in the same
// process, takes it back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "frontends/stepped/arena.h"
#include "frontends/stepped/stepped_machine.h"

struct RunCopyHeader {
  std::uint64_t heap_bytes;
  std::uint64_t stack_from;  // from the stack's base
  std::uint64_t stack_bytes;
};

// What a copy of the run on `m` (waiting for its next frame) holds now.
RunCopyHeader run_copy_header(const Arena& arena, const SteppedMachine& m);
// The same for a program waiting on the arena's stack, which is in use from `stack_in_use` up.
RunCopyHeader run_copy_header(const Arena& arena, const void* stack_in_use);
// The bytes of a copy: its header and what it holds.
std::size_t run_copy_size(const RunCopyHeader& h);
// Writes the copy `h` describes at `out` (run_copy_size(h) bytes).
void copy_run(Arena& arena, const RunCopyHeader& h, std::byte* out);
// Puts a copy of `size` bytes back into `arena`; false, changing nothing, when it is not one
// that fits it.
bool put_run_back(Arena& arena, const std::byte* in, std::size_t size);

// Copies kept along a run, oldest first, one every so often: past `most` of them, every other
// one of all but the `newest` goes, so that they thin out towards the run's start and going far
// back replays a little more, while going back a few seconds always finds a copy close by.
template <class Copy>
void thin_out(std::vector<Copy>& copies, std::size_t most, std::size_t newest = 8) {
  if (copies.size() <= most) return;
  const std::size_t older = copies.size() - std::min(newest, copies.size());
  std::vector<Copy> kept;
  for (std::size_t i = 0; i < copies.size(); ++i)
    if (i >= older || i % 2 == 0) kept.push_back(std::move(copies[i]));
  copies = std::move(kept);
}
