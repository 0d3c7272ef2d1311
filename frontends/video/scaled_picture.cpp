// SPDX-License-Identifier: MIT
#include "frontends/video/scaled_picture.h"

void scale_picture(const std::uint32_t* picture, bool aspect, ScaledPicture& out) {
  const std::size_t size = std::size_t(out.w) * std::size_t(out.h);
  const PixelRect d = picture_rect(out.w, out.h, aspect);
  // Clearing only on a change is enough, since the scaler writes inside `rect` alone.
  if (out.pixels.size() != size || !(d == out.rect) || aspect != out.aspect) {
    out.pixels.assign(size, 0);  // the bars stay black from here on
    out.rect = d;
    out.aspect = aspect;
    out.scaler.resize(d.w, d.h);
  }
  if (d.w <= 0 || d.h <= 0) return;
  // The target is the rectangle's top left pixel and the stride the full width: with d.x = 240,
  // each row skips 240 bar pixels.
  out.scaler.scale(picture, 0, d.w, 0, d.h, out.pixels.data() + std::size_t(d.y) * out.w + d.x,
                   out.w);
}
