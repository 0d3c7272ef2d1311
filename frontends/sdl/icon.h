// SPDX-License-Identifier: MIT
// The program's icon, drawn from the title's emblem: the same pixel rows the title shows, in
// its brown on a transparent square, for the desktop's icon files and for the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int ICON_MIN_SIZE = 16;
inline constexpr int ICON_MAX_SIZE = 1024;

// The whole emblem's lit pixels (the half beside its mirror image), cut to the pixels it sets.
struct EmblemMask {
  int width = 0, height = 0;
  std::vector<bool> lit;  // row by row
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           lit[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};
EmblemMask emblem_mask();

// SIZE x SIZE pixels 0xAARRGGBB, row by row: the emblem centred, enlarged by the largest whole
// factor that fits or reduced by the smallest whole factor that does, crisp either way.
// Empty for a size outside ICON_MIN_SIZE..ICON_MAX_SIZE.
std::vector<std::uint32_t> emblem_icon(int size);

// The emblem as a scalable picture: one square of the picture for each of its pixels.
std::string emblem_icon_svg();
