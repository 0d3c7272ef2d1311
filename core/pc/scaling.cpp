// SPDX-License-Identifier: MIT
#include "core/pc/scaling.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr int PICTURE_W = 320;
constexpr int PICTURE_H = 200;

// Height of the shown picture per 320 of width.
int shown_height(bool aspect) { return aspect ? 240 : 200; }

// One colour channel at `shift` of two colours mixed, a's share `wa` out of `unit`.
inline std::uint32_t mix2(std::uint32_t a, std::uint32_t b, std::uint32_t wa, std::uint32_t unit) {
  if (a == b) return a;  // most of a screen: the same colour on both sides
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= ((ca * wa + cb * (unit - wa) + unit / 2) / unit) << shift;
  }
  return out;
}

// Four colours: a and b side by side in the upper row, c and d below; shares wx and wy of the
// left and upper ones, out of 320 and 200.
inline std::uint32_t mix4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                          std::uint32_t wx, std::uint32_t wy) {
  if (a == b && c == d) return mix2(a, c, wy, PICTURE_H);
  const std::uint32_t ux = PICTURE_W, uy = PICTURE_H;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    std::uint32_t sum = ((a >> shift) & 0xFF) * wx * wy + ((b >> shift) & 0xFF) * (ux - wx) * wy +
                        ((c >> shift) & 0xFF) * wx * (uy - wy) +
                        ((d >> shift) & 0xFF) * (ux - wx) * (uy - wy);
    out |= ((sum + ux * uy / 2) / (ux * uy)) << shift;
  }
  return out;
}
}  // namespace

PixelRect picture_rect(int out_w, int out_h, bool aspect) {
  if (out_w <= 0 || out_h <= 0) return {};
  const long ratio_w = PICTURE_W, ratio_h = shown_height(aspect);
  // Rounded to the nearest pixel.
  long w = out_w, h = (out_w * ratio_h + ratio_w / 2) / ratio_w;
  if (h > out_h) {
    h = out_h;
    w = std::min<long>(out_w, (out_h * ratio_w + ratio_h / 2) / ratio_h);
  }
  if (w <= 0 || h <= 0) return {};
  return {int((out_w - w) / 2), int((out_h - h) / 2), int(w), int(h)};
}

WindowSize window_size(int scale, bool aspect) {
  return {scale * PICTURE_W, scale * shown_height(aspect)};
}

int fitting_scale(int usable_w, int usable_h, bool aspect) {
  int by_w = usable_w * 85 / 100 / PICTURE_W;
  int by_h = usable_h * 85 / 100 / shown_height(aspect);
  return std::max(1, std::min(by_w, by_h));
}

// Output pixel i spans [i * in, (i + 1) * in) and picture pixel s spans [s * out, (s + 1) * out)
// on a common axis; the unit of a share is `in`.
std::vector<Scaler::Tap> Scaler::taps(int out, int in) {
  std::vector<Tap> t(std::size_t(std::max(out, 0)));
  for (int i = 0; i < out; ++i) {
    if (out < in) {  // shrinking: the nearest picture pixel
      t[std::size_t(i)] = {std::uint16_t((long(i) * in + in / 2) / out), std::uint16_t(in)};
      continue;
    }
    const long start = long(i) * in;
    const long src = start / out;
    const long covered = std::min<long>(in, (src + 1) * out - start);
    t[std::size_t(i)] = {std::uint16_t(src), std::uint16_t(covered)};
  }
  return t;
}

void Scaler::resize(int w, int h) {
  if (w == w_ && h == h_) return;
  w_ = std::max(w, 0);
  h_ = std::max(h, 0);
  cols_ = taps(w_, PICTURE_W);
  rows_ = taps(h_, PICTURE_H);
}

namespace {
// The output span [first, end) showing picture span [a, b), `out` output pixels for `in`.
void out_span(int a, int b, int out, int in, int& first, int& end) {
  if (out < in) {  // shrinking: the whole picture, as nearest neighbour has no simple bounds
    first = 0;
    end = out;
    return;
  }
  first = int(long(a) * out / in);
  end = int((long(b) * out + in - 1) / in);
}
}  // namespace

void Scaler::out_cols(int x0, int x1, int& first, int& end) const {
  out_span(x0, x1, w_, PICTURE_W, first, end);
}

void Scaler::out_rows(int y0, int y1, int& first, int& end) const {
  out_span(y0, y1, h_, PICTURE_H, first, end);
}

namespace {
// Copies n pixels to `dst` past the caches where the CPU can (SSE2's streaming stores): the
// window's pixels are written once a frame and read next by the X server, so fetching their
// lines into the cache first, as ordinary stores do, only costs time.
void put_row(std::uint32_t* dst, const std::uint32_t* src, std::size_t n, bool stream) {
#if defined(__SSE2__)
  if (stream) {
    std::size_t i = 0;
    for (; i < n && (reinterpret_cast<std::uintptr_t>(dst + i) & 15) != 0; ++i) dst[i] = src[i];
    for (; i + 4 <= n; i += 4)
      _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    for (; i < n; ++i) dst[i] = src[i];
    return;
  }
#endif
  (void)stream;
  std::memcpy(dst, src, n * sizeof *dst);
}
}  // namespace

void Scaler::scale(const std::uint32_t* rgb, int ox0, int ox1, int oy0, int oy1, std::uint32_t* out,
                   int stride, bool stream) {
  ox0 = std::clamp(ox0, 0, w_);
  ox1 = std::clamp(ox1, ox0, w_);
  oy0 = std::clamp(oy0, 0, h_);
  oy1 = std::clamp(oy1, oy0, h_);
  const std::size_t n = std::size_t(ox1 - ox0);
  // Each output row is made here, in the cache, and then put in place; a row showing the same
  // picture row as the one before is the same line again.
  line_.resize(std::size_t(w_));
  std::uint32_t* line = line_.data();
  int line_src = -1;  // the picture row `line` shows whole, if any
  for (int oy = oy0; oy < oy1; ++oy) {
    const Tap r = rows_[std::size_t(oy)];
    const std::uint32_t* up = rgb + std::size_t(r.src) * PICTURE_W;
    if (r.weight >= PICTURE_H) {
      // Inside one picture row.
      if (line_src != r.src) {
        for (int ox = ox0; ox < ox1; ++ox) {
          const Tap c = cols_[std::size_t(ox)];
          line[ox] = c.weight >= PICTURE_W ? up[c.src]
                                           : mix2(up[c.src], up[c.src + 1], c.weight, PICTURE_W);
        }
        line_src = r.src;
      }
    } else {
      const std::uint32_t* down = up + PICTURE_W;
      for (int ox = ox0; ox < ox1; ++ox) {
        const Tap c = cols_[std::size_t(ox)];
        if (c.weight >= PICTURE_W)
          line[ox] = mix2(up[c.src], down[c.src], r.weight, PICTURE_H);
        else
          line[ox] =
              mix4(up[c.src], up[c.src + 1], down[c.src], down[c.src + 1], c.weight, r.weight);
      }
      line_src = -1;
    }
    put_row(out + std::size_t(oy) * std::size_t(stride) + ox0, line + ox0, n, stream);
  }
#if defined(__SSE2__)
  if (stream) _mm_sfence();  // every streamed store done before the pixels are handed on
#endif
}
