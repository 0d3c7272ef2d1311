// SPDX-License-Identifier: MIT
// Where the 320 x 200 picture goes in the window: a whole-factor nearest-neighbour step into an
// intermediate picture, then a linear step to the final, letterboxed rectangle. Pure arithmetic,
// so that it can be checked without a window.
#pragma once

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

struct ScreenLayout {
  PixelRect dest;    // in output pixels; empty when there is nothing to draw into
  int factor_x = 1;  // the intermediate picture is 320 * factor_x by 200 * factor_y
  int factor_y = 1;
  bool linear = false;  // the intermediate picture differs from dest and is scaled linearly
};

// `aspect` shows the picture at 4:3 (pixels 5:6), otherwise with square pixels (8:5).
// A max texture side of 0 means no limit.
ScreenLayout screen_layout(int out_w, int out_h, bool aspect, int max_texture_w = 0,
                           int max_texture_h = 0);

// Window size at a whole scale: scale x 320 by scale x 240 (scale x 200 without aspect).
struct WindowSize {
  int w = 0, h = 0;
  bool operator==(const WindowSize&) const = default;
};
WindowSize window_size(int scale, bool aspect);

// The largest whole scale whose window takes at most 85% of the usable desktop, at least 1.
int fitting_scale(int usable_w, int usable_h, bool aspect);
