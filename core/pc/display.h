// SPDX-License-Identifier: MIT
// Turning the adapter's interlaced screen memory into pixels, and pictures into files.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// Writes pixels (0xRRGGBB, row by row; 0xAARRGGBB with `alpha`) as a PNG; false on failure.
bool write_png(const std::string& path, int width, int height, const std::uint32_t* pixels,
               bool alpha = false);
bool write_png(std::FILE* f, int width, int height, const std::uint32_t* pixels,
               bool alpha = false);

// The screen as a 320 x 200 PNG in the given palette.
bool write_screenshot(const std::string& path, const std::array<std::uint8_t, SCREEN_BYTES>& screen,
                      int palette);

bool write_screenshot(std::FILE* f, const std::array<std::uint8_t, SCREEN_BYTES>& screen,
                      int palette);

// The 16 384 bytes of screen memory.
bool write_screen_dump(const std::string& path,
                       const std::array<std::uint8_t, SCREEN_BYTES>& screen);
bool write_screen_dump(std::FILE* f, const std::array<std::uint8_t, SCREEN_BYTES>& screen);
