// SPDX-License-Identifier: MIT
// Turning the adapter's interlaced screen memory into pixels.
#pragma once

#include <array>
#include <cstdint>

#include "core/pc/machine.h"
#include "core/pc/screen.h"

// RGB of pixel values 0..3 in each palette: black, then the adapter's low-intensity colours.
inline constexpr std::array<Colours, 2> PALETTE_RGB = {{
    {0x000000, 0x00AA00, 0xAA0000, 0xAA5500},  // green, red, brown
    {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA},  // cyan, magenta, white
}};

// Pixel value (0..3) at (x, y) of the screen memory.
int pixel_at(const std::array<std::uint8_t, SCREEN_BYTES>& screen, int x, int y);

// Decodes the whole screen into 320 x 200 0xRRGGBB values.
void decode_screen(const std::array<std::uint8_t, SCREEN_BYTES>& screen, int palette,
                   std::uint32_t* out);
