// SPDX-License-Identifier: MIT
#include "core/pc/display.h"

int pixel_at(const std::array<std::uint8_t, SCREEN_BYTES>& screen, int x, int y) {
  // The leftmost of a byte's four pixels is in the top bits: x = 5 shifts by 4.
  return (screen[screen_offset(x, y)] >> (6 - 2 * (x & 3))) & 3;
}

void decode_screen(const std::array<std::uint8_t, SCREEN_BYTES>& screen, int palette,
                   std::uint32_t* out) {
  // Any nonzero palette selects entry 1, so the index stays in range.
  decode_screen(screen, PALETTE_RGB[palette ? 1 : 0], out);
}
