// SPDX-License-Identifier: MIT
// The plain enlargement the scaler must equal, for the scaler's tests and the window's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/pc/display.h"

// The picture enlarged the plain way: each output pixel is the average of the picture over the
// area it covers, exactly, in whole numbers (an output pixel spans 320 x 200 units, a picture
// pixel w x h of them), rounded to the nearest.
inline std::vector<std::uint32_t> reference_scale(const std::vector<std::uint32_t>& rgb, int w,
                                                  int h) {
  std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
  auto overlap = [](long a0, long a1, long b0, long b1) {
    return std::max(0L, std::min(a1, b1) - std::max(a0, b0));
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      long sum[3] = {0, 0, 0};
      // Only the picture pixels that can overlap, to keep this plain loop quick.
      for (int sy = y * SCREEN_H / h; sy < std::min(SCREEN_H, (y + 1) * SCREEN_H / h + 1); ++sy) {
        long oy =
            overlap(long(y) * SCREEN_H, long(y + 1) * SCREEN_H, long(sy) * h, long(sy + 1) * h);
        if (oy == 0) continue;
        for (int sx = x * SCREEN_W / w; sx < std::min(SCREEN_W, (x + 1) * SCREEN_W / w + 1); ++sx) {
          long ox =
              overlap(long(x) * SCREEN_W, long(x + 1) * SCREEN_W, long(sx) * w, long(sx + 1) * w);
          if (ox == 0) continue;
          std::uint32_t c = rgb[std::size_t(sy) * SCREEN_W + std::size_t(sx)];
          for (int k = 0; k < 3; ++k) sum[k] += long((c >> (16 - 8 * k)) & 0xFF) * ox * oy;
        }
      }
      const long area = long(SCREEN_W) * SCREEN_H;
      std::uint32_t v = 0;
      for (int k = 0; k < 3; ++k) v |= std::uint32_t((sum[k] + area / 2) / area) << (16 - 8 * k);
      out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = v;
    }
  }
  return out;
}

inline std::vector<std::uint32_t> decoded(const ScreenMemory& screen, int palette) {
  std::vector<std::uint32_t> rgb(SCREEN_W * SCREEN_H);
  decode_screen(screen, palette, rgb.data());
  return rgb;
}
