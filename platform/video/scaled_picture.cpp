// SPDX-License-Identifier: MIT
#include "platform/video/scaled_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/machine.h"
#include "platform/sdl/scaling.h"

namespace {

// One output pixel along an axis: the two source pixels it lies between and the weight of
// the second, 0..256.
struct Tap {
  int a = 0, b = 0, w = 0;
};

// The window's two steps along one axis: the source enlarged `factor` times by repetition,
// then sampled linearly at the centres of `size` output pixels.
std::vector<Tap> taps(int source, int factor, int size, bool linear) {
  std::vector<Tap> out(std::size_t(std::max(size, 0)));
  const int wide = source * factor;
  for (int i = 0; i < size; ++i) {
    Tap& t = out[std::size_t(i)];
    if (!linear) {
      t.a = t.b = std::min(source - 1, i * wide / size / factor);
      continue;
    }
    double u = (i + 0.5) * wide / size - 0.5;
    double lo = std::floor(u);
    int i0 = std::clamp(int(lo), 0, wide - 1), i1 = std::clamp(int(lo) + 1, 0, wide - 1);
    t.a = i0 / factor;
    t.b = i1 / factor;
    t.w = t.a == t.b ? 0 : int(std::lround((u - lo) * 256));
  }
  return out;
}

std::uint32_t blend(std::uint32_t p, std::uint32_t q, int w) {
  if (w == 0 || p == q) return p;
  if (w == 256) return q;
  std::uint32_t rb =
      ((p & 0xFF00FF) * std::uint32_t(256 - w) + (q & 0xFF00FF) * std::uint32_t(w)) >> 8;
  std::uint32_t g =
      ((p & 0x00FF00) * std::uint32_t(256 - w) + (q & 0x00FF00) * std::uint32_t(w)) >> 8;
  return (rb & 0xFF00FF) | (g & 0x00FF00);
}

}  // namespace

void scale_picture(const std::uint32_t* picture, bool aspect, ScaledPicture& out) {
  ScreenLayout layout = screen_layout(out.w, out.h, aspect);
  const PixelRect& d = layout.dest;
  const std::size_t size = std::size_t(out.w) * std::size_t(out.h);
  if (out.pixels.size() != size || d.w != out.w || d.h != out.h) out.pixels.assign(size, 0);
  if (d.w <= 0 || d.h <= 0) return;
  const std::vector<Tap> cols = taps(SCREEN_W, layout.factor_x, d.w, layout.linear);
  const std::vector<Tap> rows = taps(SCREEN_H, layout.factor_y, d.h, layout.linear);

  // Each source row scaled across once, then rows blended down.
  std::vector<std::uint32_t>& across = out.rows;
  across.resize(std::size_t(SCREEN_H) * std::size_t(d.w));
  for (int y = 0; y < SCREEN_H; ++y) {
    const std::uint32_t* src = picture + std::size_t(y) * SCREEN_W;
    std::uint32_t* dst = across.data() + std::size_t(y) * std::size_t(d.w);
    for (int x = 0; x < d.w; ++x) {
      const Tap& t = cols[std::size_t(x)];
      dst[x] = blend(src[t.a], src[t.b], t.w);
    }
  }
  for (int y = 0; y < d.h; ++y) {
    const Tap& t = rows[std::size_t(y)];
    std::uint32_t* dst = out.pixels.data() + std::size_t(d.y + y) * std::size_t(out.w) + d.x;
    const std::uint32_t* a = across.data() + std::size_t(t.a) * std::size_t(d.w);
    const std::uint32_t* b = across.data() + std::size_t(t.b) * std::size_t(d.w);
    if (t.w == 0) {
      std::memcpy(dst, a, std::size_t(d.w) * 4);
    } else {
      for (int x = 0; x < d.w; ++x) dst[x] = blend(a[x], b[x], t.w);
    }
  }
}
