// SPDX-License-Identifier: MIT
// Pictures into files: PNGs of pixels and of the screen, and the screen memory's bytes as
// they are (--screenshot, --dump-screen, F12 and the icons).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/pc/machine.h"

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
