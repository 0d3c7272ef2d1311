// SPDX-License-Identifier: MIT
// PNG pictures read back (screenshots, the icons, video frames): for the tests of the run and
// the front ends, which link libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An RGB picture read back from a PNG file; empty when it cannot be read.
struct Png {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
};
Png read_png(const std::string& path);
