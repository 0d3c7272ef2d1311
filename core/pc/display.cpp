// SPDX-License-Identifier: MIT
#include "core/pc/display.h"

int pixel_at(const std::array<std::uint8_t, SCREEN_BYTES>& screen, int x, int y) {
  unsigned offset = unsigned((y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 2));
  return (screen[offset] >> (6 - 2 * (x & 3))) & 3;
}

void decode_screen(const std::array<std::uint8_t, SCREEN_BYTES>& screen, int palette,
                   std::uint32_t* out) {
  const auto& rgb = PALETTE_RGB[palette ? 1 : 0];
  for (int y = 0; y < SCREEN_H; ++y) {
    const std::uint8_t* row = screen.data() + (y & 1) * 0x2000 + (y >> 1) * 80;
    for (int b = 0; b < 80; ++b) {
      std::uint8_t v = row[b];
      out[0] = rgb[v >> 6];
      out[1] = rgb[(v >> 4) & 3];
      out[2] = rgb[(v >> 2) & 3];
      out[3] = rgb[v & 3];
      out += 4;
    }
  }
}
