// SPDX-License-Identifier: MIT
// Copying into a buffer that another thread reads: the trace's writer hands its lines to
// threads of their own through a few buffers used in turn. Ordinary stores into a buffer that
// the other thread's cache holds from reading it last time round first fetch each cache line
// from there, and on this machine that cost more than the work handed over. Streaming stores
// go past the cache and fetch nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// memcpy, with streaming stores where the machine has them.
inline void stream_copy(void* to, const void* from, std::size_t n) {
  auto* t = static_cast<std::uint8_t*>(to);
  auto* f = static_cast<const std::uint8_t*>(from);
#ifdef __SSE2__
  std::size_t head = std::min(n, std::size_t(-reinterpret_cast<std::uintptr_t>(t) & 15));
  std::memcpy(t, f, head);
  t += head, f += head, n -= head;
  for (; n >= 16; n -= 16, t += 16, f += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(t),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(f)));
#endif
  std::memcpy(t, f, n);
}

// Before handing over what was copied: streamed bytes are in memory for the other thread.
inline void stream_fence() {
#ifdef __SSE2__
  _mm_sfence();
#endif
}
