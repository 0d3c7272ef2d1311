// SPDX-License-Identifier: MIT
// The adapter's screen memory: where each pixel row lies in it, how its bytes become pixels,
// and where two screens differ. Every front end and the services share these.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "core/pc/machine.h"

using ScreenMemory = std::array<std::uint8_t, SCREEN_BYTES>;

// Four pixels a byte, leftmost in the top two bits.
inline constexpr int ROW_BYTES = SCREEN_W / 4;
// Even pixel rows fill the first bank, odd rows the second.
inline constexpr int BANK_BYTES = SCREEN_BYTES / 2;
// The bytes of a bank that hold rows; the rest of each bank is never shown.
inline constexpr int SHOWN_BANK_BYTES = SCREEN_H / 2 * ROW_BYTES;

// Byte offset of pixel (x, y) in the interlaced screen memory.
constexpr std::uint16_t screen_offset(int x, int y) {
  return std::uint16_t((y % 2) * BANK_BYTES + (y / 2) * ROW_BYTES + x / 4);
}

// The colour (0xRRGGBB, or whatever format the caller keeps) of each pixel value 0..3.
using Colours = std::array<std::uint32_t, 4>;

// `count` bytes of a row into 4 * count pixels at `out`. Inline: the window decodes every
// change of every tick through it.
inline void decode_row(const std::uint8_t* bytes, int count, const Colours& colours,
                       std::uint32_t* out) {
  for (int b = 0; b < count; ++b, out += 4) {
    const std::uint8_t v = bytes[b];
    out[0] = colours[v >> 6];
    out[1] = colours[(v >> 4) & 3];
    out[2] = colours[(v >> 2) & 3];
    out[3] = colours[v & 3];
  }
}

// The whole screen into 320 x 200 pixels, row by row.
inline void decode_screen(const ScreenMemory& screen, const Colours& colours, std::uint32_t* out) {
  for (int y = 0; y < SCREEN_H; ++y, out += SCREEN_W)
    decode_row(screen.data() + screen_offset(0, y), ROW_BYTES, colours, out);
}

// Calls changed(y, b0, b1) for each run of bytes [b0, b1) of pixel row y in which `now`
// differs from `was`, row by row from the top and left to right. Changed bytes at most `join`
// apart share a run, so with join >= ROW_BYTES a row has at most one. The search is past a
// run when it is reported: `changed` may bring that run of `was` up to date.
template <class Changed>
void find_changed_runs(const ScreenMemory& now, const ScreenMemory& was, int join,
                       Changed&& changed) {
  for (int y = 0; y < SCREEN_H; ++y) {
    const std::uint8_t* n = now.data() + screen_offset(0, y);
    const std::uint8_t* w = was.data() + screen_offset(0, y);
    if (std::memcmp(n, w, ROW_BYTES) == 0) continue;
    for (int b = 0; b < ROW_BYTES;) {
      if (n[b] == w[b]) {
        ++b;
        continue;
      }
      int last = b;
      for (int e = b + 1; e < ROW_BYTES && e - last <= join; ++e)
        if (n[e] != w[e]) last = e;
      changed(y, b, last + 1);
      b = last + 1;
    }
  }
}
