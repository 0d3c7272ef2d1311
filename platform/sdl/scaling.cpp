// SPDX-License-Identifier: MIT
#include "platform/sdl/scaling.h"

#include <algorithm>

namespace {
constexpr int PICTURE_W = 320;
constexpr int PICTURE_H = 200;

// Height of the shown picture per 320 of width.
int shown_height(bool aspect) { return aspect ? 240 : 200; }

// Whole units that fit, but never less than 1: 1440 over 320 gives 4. A texture limit lowers the
// factor, though not below 1.
int whole_factor(int size, int unit, int max_texture) {
  int f = std::max(1, size / unit);
  if (max_texture > 0) f = std::max(1, std::min(f, max_texture / unit));
  return f;
}
}  // namespace

ScreenLayout screen_layout(int out_w, int out_h, bool aspect, int max_texture_w,
                           int max_texture_h) {
  ScreenLayout layout;
  if (out_w <= 0 || out_h <= 0) return layout;
  const long ratio_w = PICTURE_W, ratio_h = shown_height(aspect);
  // The largest rectangle of the picture's shape inside the output, rounded to the nearest pixel.
  long w = out_w, h = (out_w * ratio_h + ratio_w / 2) / ratio_w;
  // Too tall at full width, so the height decides. For 1920 x 1080 at 4:3 the first try is 1440
  // high; the picture becomes 1440 x 1080 with 240 pixels left free on either side.
  if (h > out_h) {
    h = out_h;
    w = std::min<long>(out_w, (out_h * ratio_w + ratio_h / 2) / ratio_h);
  }
  if (w <= 0 || h <= 0) return layout;
  layout.dest = {int((out_w - w) / 2), int((out_h - h) / 2), int(w), int(h)};
  layout.factor_x = whole_factor(int(w), PICTURE_W, max_texture_w);
  layout.factor_y = whole_factor(int(h), PICTURE_H, max_texture_h);
  // In that example the factors 4 and 5 give 1280 x 1000, short of 1440 x 1080, so the linear step
  // is needed.
  layout.linear = layout.factor_x * PICTURE_W != w || layout.factor_y * PICTURE_H != h;
  return layout;
}

WindowSize window_size(int scale, bool aspect) {
  return {scale * PICTURE_W, scale * shown_height(aspect)};
}

// Both sides must fit: 1920 x 1080 at 4:3 allows 5 by width and 3 by height, so 3.
int fitting_scale(int usable_w, int usable_h, bool aspect) {
  int by_w = usable_w * 85 / 100 / PICTURE_W;
  int by_h = usable_h * 85 / 100 / shown_height(aspect);
  return std::max(1, std::min(by_w, by_h));
}
