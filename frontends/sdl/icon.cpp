// SPDX-License-Identifier: MIT
#include "frontends/sdl/icon.h"

#include <algorithm>
#include <cstdio>

#include "core/pc/display.h"

namespace {

constexpr std::uint32_t EMBLEM_ARGB = 0xFF000000u | PALETTE_RGB[0][3];

// The emblem as the title shows it: the half, then its mirror image beside it.
bool whole_emblem_lit(const EmblemRows& half, int x, int y) {
  const int w = half.width;
  return (x < w ? half.at(y, x) : half.at(y, 2 * w - 1 - x)) != 0;
}

}  // namespace

EmblemMask emblem_mask(const EmblemRows& half) {
  const int full_w = 2 * half.width, full_h = half.rows;
  int left = full_w, right = -1, top = full_h, bottom = -1;
  for (int y = 0; y < full_h; ++y)
    for (int x = 0; x < full_w; ++x)
      if (whole_emblem_lit(half, x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EmblemMask m;
  if (right < 0) return m;
  m.width = right - left + 1;
  m.height = bottom - top + 1;
  m.lit.resize(std::size_t(m.width) * std::size_t(m.height));
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      m.lit[std::size_t(y) * std::size_t(m.width) + std::size_t(x)] =
          whole_emblem_lit(half, left + x, top + y);
  return m;
}

std::vector<std::uint32_t> emblem_icon(const EmblemRows& half, int size) {
  if (size < ICON_MIN_SIZE || size > ICON_MAX_SIZE) return {};
  const EmblemMask m = emblem_mask(half);
  const int n = size;
  if (m.width == 0) return std::vector<std::uint32_t>(std::size_t(n) * std::size_t(n), 0);
  // A thirty-second of the square stays clear on each side.
  const int room = n - 2 * (n / 32);
  // Enlarged: each emblem pixel a block of `up` x `up`. Reduced: each icon pixel stands for a
  // block of `down` x `down` and is lit when a quarter of the block is, so that at half size
  // no thin stroke drops out and at smaller sizes the strokes do not run together.
  const int up = std::max(1, room / m.width);
  const int down = m.width <= room ? 1 : (m.width + room - 1) / room;
  const int cols = (m.width + down - 1) / down, rows = (m.height + down - 1) / down;
  const int w = up * cols, h = up * rows;
  const int x0 = (n - w) / 2, y0 = (n - h) / 2;
  // The blocks are laid centred over the emblem, so that the reduced emblem stays symmetric.
  const int pad_x = (cols * down - m.width) / 2, pad_y = (rows * down - m.height) / 2;

  std::vector<std::uint32_t> px(std::size_t(n) * std::size_t(n), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int bx = x / up * down - pad_x, by = y / up * down - pad_y;
      int count = 0;
      for (int dy = 0; dy < down; ++dy)
        for (int dx = 0; dx < down; ++dx) count += m.at(bx + dx, by + dy);
      if (4 * count >= down * down)
        px[std::size_t(y0 + y) * std::size_t(n) + std::size_t(x0 + x)] = EMBLEM_ARGB;
    }
  return px;
}

std::string emblem_icon_svg(const EmblemRows& half) {
  const EmblemMask m = emblem_mask(half);
  // The same proportions as the icon files: the emblem centred with a margin on each side.
  const int side = m.width + 2 * std::max(1, m.width / 30);
  const int x0 = (side - m.width) / 2, y0 = (side - m.height) / 2;
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%06x", unsigned(PALETTE_RGB[0][3]));
  std::string path;
  // One rectangle for each run of lit pixels in a row.
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width;) {
      if (!m.at(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (m.at(end, y)) ++end;
      path += "M" + std::to_string(x0 + x) + " " + std::to_string(y0 + y) + "h" +
              std::to_string(end - x) + "v1h-" + std::to_string(end - x) + "z";
      x = end;
    }
  const std::string s = std::to_string(side);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         s + "\" height=\"" + s + "\" viewBox=\"0 0 " + s + " " + s +
         "\" shape-rendering=\"crispEdges\">\n"
         "<title>Coilrunner</title>\n"
         "<path fill=\"" +
         colour + "\" d=\"" + path + "\"/>\n</svg>\n";
}
