// SPDX-License-Identifier: MIT
// The screen as the window shows it, at any size: the crisp scaling of the window (a whole
// factor nearest neighbour, then one blended row or column where the size is not a multiple),
// letterboxed in black. Everything that exports pictures goes through this one call.
#pragma once

#include <cstdint>
#include <vector>

struct ScaledPicture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
  std::vector<std::uint8_t> repeats;  // for each row: 1 when it is the row above again

  // Kept from one call to the next: the tables for the size and shape last used, and the
  // source rows scaled across.
  struct Tap {
    int a = 0, b = 0, w = 0;  // between source pixels a and b, b's weight 0..256
  };
  std::vector<Tap> col_taps, row_taps;
  int tables_w = 0, tables_h = 0;
  bool tables_aspect = false, cols_blend = false;
  std::vector<std::uint32_t> rows;
};

// Scales a 320 x 200 picture (0xRRGGBB) into `out`, whose size is set beforehand; `aspect`
// shows it at 4:3, otherwise with square pixels.
void scale_picture(const std::uint32_t* picture, bool aspect, ScaledPicture& out);
