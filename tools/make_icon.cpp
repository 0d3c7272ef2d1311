// SPDX-License-Identifier: MIT
// make_icon SIZE OUT.png: the desktop icon, SIZE x SIZE pixels: the title's emblem, drawn into
// the emulated screen exactly as the title draws it (the half, then its mirror image beside
// it), cut to the pixels it sets and shown in the title's brown on a black square, centred.
// It is enlarged by the largest whole factor that leaves a margin; an icon too small for the
// emblem at its own size gets it at half size, each pixel of the icon lit when any of the four
// screen pixels under it is, so that no thin stroke drops out.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/headless/headless_machine.h"
#include "services/services.h"
#include "title/title.h"

namespace {

constexpr std::uint32_t BACKGROUND = PALETTE_RGB[0][0];
constexpr std::uint32_t EMBLEM_COLOUR = PALETTE_RGB[0][3];
constexpr int MIN_SIZE = 16;
constexpr int MAX_SIZE = 1024;

// The emblem's lit pixels, row by row, cut to their bounding box.
struct Mask {
  int width = 0, height = 0;
  std::vector<bool> lit;
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           lit[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

Mask emblem_mask() {
  HeadlessMachine m({}, std::nullopt, false);
  EmblemRecord half = EMBLEM_HALF;
  blit_copy(m, half.data(), 27);
  mirror_emblem(half);
  blit_copy(m, half.data(), 39);

  int left = 320, right = -1, top = 200, bottom = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (pixel_at(m.screen(), x, y) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  Mask mask;
  if (right < 0) return mask;
  mask.width = right - left + 1;
  mask.height = bottom - top + 1;
  mask.lit.resize(std::size_t(mask.width) * std::size_t(mask.height));
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x)
      mask.lit[std::size_t(y) * std::size_t(mask.width) + std::size_t(x)] =
          pixel_at(m.screen(), left + x, top + y) != 0;
  return mask;
}

Mask halved(const Mask& m) {
  Mask h;
  h.width = (m.width + 1) / 2;
  h.height = (m.height + 1) / 2;
  h.lit.resize(std::size_t(h.width) * std::size_t(h.height));
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x)
      h.lit[std::size_t(y) * std::size_t(h.width) + std::size_t(x)] =
          m.at(2 * x, 2 * y) || m.at(2 * x + 1, 2 * y) || m.at(2 * x, 2 * y + 1) ||
          m.at(2 * x + 1, 2 * y + 1);
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon SIZE OUT.png\n");
    return 2;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[1], &end, 10);
  if (*argv[1] == 0 || *end != 0 || size < MIN_SIZE || size > MAX_SIZE) {
    std::fprintf(stderr, "make_icon: bad size '%s' (%d..%d)\n", argv[1], MIN_SIZE, MAX_SIZE);
    return 2;
  }
  const int n = int(size);

  Mask mask = emblem_mask();
  if (mask.width == 0) {
    std::fprintf(stderr, "make_icon: the emblem draws nothing\n");
    return 1;
  }
  // Keep at least a sixteenth of the icon clear on either side.
  const int room = n - 2 * (n / 16);
  int factor = room / mask.width;
  if (factor == 0) {
    mask = halved(mask);
    factor = 1;
  }
  if (mask.width > n) {
    std::fprintf(stderr, "make_icon: %d pixels is too small for the emblem\n", n);
    return 2;
  }
  const int w = mask.width * factor, h = mask.height * factor;
  const int x0 = (n - w) / 2, y0 = (n - h) / 2;

  std::vector<std::uint32_t> px(std::size_t(n) * std::size_t(n), BACKGROUND);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (mask.at(x / factor, y / factor))
        px[std::size_t(y0 + y) * std::size_t(n) + std::size_t(x0 + x)] = EMBLEM_COLOUR;

  if (!write_png(argv[2], n, n, px.data())) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
