// SPDX-License-Identifier: MIT
#include "platform/video/scaled_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/machine.h"
#include "platform/sdl/scaling.h"

namespace {

using Tap = ScaledPicture::Tap;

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
  if (out.tables_w != out.w || out.tables_h != out.h || out.tables_aspect != aspect) {
    out.col_taps = taps(SCREEN_W, layout.factor_x, d.w, layout.linear);
    out.row_taps = taps(SCREEN_H, layout.factor_y, d.h, layout.linear);
    out.cols_blend = std::any_of(out.col_taps.begin(), out.col_taps.end(),
                                 [](const Tap& t) { return t.w != 0; });
    out.tables_w = out.w;
    out.tables_h = out.h;
    out.tables_aspect = aspect;
    out.rows.resize(std::size_t(SCREEN_H) * std::size_t(d.w));
    // A row repeats the one above when both copy the same source row, or both are black bars.
    out.repeats.assign(std::size_t(out.h), 0);
    for (int y = 1; y < out.h; ++y) {
      int i = y - d.y;
      bool bar = i < 0 || i >= d.h, bar_above = i - 1 < 0 || i - 1 >= d.h;
      if (bar || bar_above) {
        out.repeats[std::size_t(y)] = bar && bar_above;
        continue;
      }
      const Tap& t = out.row_taps[std::size_t(i)];
      const Tap& above = out.row_taps[std::size_t(i - 1)];
      out.repeats[std::size_t(y)] = t.w == 0 && above.w == 0 && t.a == above.a;
    }
  }
  const Tap* cols = out.col_taps.data();
  const int fx = layout.factor_x;
  // One row across: whole-factor repetition, or the column taps where columns blend.
  auto across = [&](const std::uint32_t* src, std::uint32_t* dst) {
    if (out.cols_blend) {
      for (int x = 0; x < d.w; ++x) dst[x] = blend(src[cols[x].a], src[cols[x].b], cols[x].w);
    } else {
      for (int x = 0; x < SCREEN_W; ++x)
        for (int k = 0; k < fx; ++k) *dst++ = src[x];
    }
  };

  // Each source row scaled across once; a row blended down is blended at the source's width
  // first, which is the same picture for a third of the work.
  for (int y = 0; y < SCREEN_H; ++y)
    across(picture + std::size_t(y) * SCREEN_W,
           out.rows.data() + std::size_t(y) * std::size_t(d.w));
  std::uint32_t mixed[SCREEN_W];
  for (int y = 0; y < d.h; ++y) {
    const Tap& t = out.row_taps[std::size_t(y)];
    std::uint32_t* dst = out.pixels.data() + std::size_t(d.y + y) * std::size_t(out.w) + d.x;
    if (t.w == 0) {
      std::memcpy(dst, out.rows.data() + std::size_t(t.a) * std::size_t(d.w), std::size_t(d.w) * 4);
    } else {
      const std::uint32_t* a = picture + std::size_t(t.a) * SCREEN_W;
      const std::uint32_t* b = picture + std::size_t(t.b) * SCREEN_W;
      for (int x = 0; x < SCREEN_W; ++x) mixed[x] = blend(a[x], b[x], t.w);
      across(mixed, dst);
    }
  }
}
