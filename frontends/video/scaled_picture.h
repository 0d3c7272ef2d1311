// SPDX-License-Identifier: MIT
// The screen as the window shows it, at any size: the window's own crisp scaling, letterboxed
// in black. Everything that exports pictures goes through this one call.
#pragma once

#include <cstdint>
#include <vector>

#include "core/pc/scaling.h"

struct ScaledPicture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row

  // Kept from one call to the next: the window's scaler for the size and shape last used.
  Scaler scaler;
  PixelRect rect;
  bool aspect = false;
};

// Scales a 320 x 200 picture (0xRRGGBB) into `out`, whose size is set beforehand; `aspect`
// shows it at 4:3, otherwise with square pixels.
void scale_picture(const std::uint32_t* picture, bool aspect, ScaledPicture& out);
