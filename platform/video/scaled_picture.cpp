// SPDX-License-Identifier: MIT
#include "platform/video/scaled_picture.h"

#include <cstring>

void scale_picture(const std::uint32_t* picture, bool aspect, ScaledPicture& out) {
  const std::size_t size = std::size_t(out.w) * std::size_t(out.h);
  const PixelRect d = picture_rect(out.w, out.h, aspect);
  if (out.pixels.size() != size || !(d == out.rect) || aspect != out.aspect) {
    out.pixels.assign(size, 0);  // the bars stay black from here on
    out.rect = d;
    out.aspect = aspect;
    out.scaler.resize(d.w, d.h);
  }
  if (d.w <= 0 || d.h <= 0) return;
  out.scaler.scale(picture, 0, d.w, 0, d.h, out.pixels.data() + std::size_t(d.y) * out.w + d.x,
                   out.w);
  // Rows that repeat the row above let the video's colour conversion copy instead of convert.
  out.repeats.assign(std::size_t(out.h), 0);
  const std::size_t row = std::size_t(out.w) * sizeof(std::uint32_t);
  for (int y = 1; y < out.h; ++y) {
    const std::uint32_t* p = out.pixels.data() + std::size_t(y) * out.w;
    out.repeats[std::size_t(y)] = std::memcmp(p, p - out.w, row) == 0;
  }
}
