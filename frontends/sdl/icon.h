// SPDX-License-Identifier: MIT
// The program's icon, drawn from an emblem passed in (the run and make_icon pass the title's):
// the same pixel rows the title shows, in its brown on a transparent square, for the
// desktop's icon files and for the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/services/pixel_art.h"

inline constexpr int ICON_MIN_SIZE = 16;
inline constexpr int ICON_MAX_SIZE = 1024;

// The left half of an emblem as pixel rows, values 0..3, row by row; the right half is its
// mirror image. Empty (no rows): nothing to draw.
struct EmblemRows {
  int width = 0, rows = 0;
  const std::uint8_t* px = nullptr;  // rows x width values
  int at(int r, int c) const { return px[std::size_t(r) * std::size_t(width) + std::size_t(c)]; }
};
template <int R, int W>
EmblemRows emblem_rows(const Picture<R, W>& half) {
  static_assert(sizeof(half.px) == std::size_t(R) * std::size_t(W), "rows lie back to back");
  return {W, R, half.px[0].data()};
}

// The whole emblem's lit pixels (the half beside its mirror image), cut to the pixels it sets.
struct EmblemMask {
  int width = 0, height = 0;
  std::vector<bool> lit;  // row by row
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           lit[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};
EmblemMask emblem_mask(const EmblemRows& half);

// SIZE x SIZE pixels 0xAARRGGBB, row by row: the emblem centred, enlarged by the largest whole
// factor that fits or reduced by the smallest whole factor that does, crisp either way.
// Empty for a size outside ICON_MIN_SIZE..ICON_MAX_SIZE; transparent for an empty emblem.
std::vector<std::uint32_t> emblem_icon(const EmblemRows& half, int size);

// The emblem as a scalable picture: one square of the picture for each of its pixels.
std::string emblem_icon_svg(const EmblemRows& half);
