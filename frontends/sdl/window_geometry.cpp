// SPDX-License-Identifier: MIT
#include "frontends/sdl/window_geometry.h"

#include <algorithm>

namespace {

// The right and bottom edges are outside, so a point on the border of two adjoining displays
// belongs to one of them.
bool inside(const PixelRect& r, int x, int y) {
  return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

}  // namespace

WindowGeometry window_to_open(int scale, bool fullscreen, bool aspect,
                              const std::optional<WindowGeometry>& remembered, WindowSize fallback,
                              const std::vector<PixelRect>& displays) {
  WindowGeometry p;
  p.w = fallback.w;
  p.h = fallback.h;
  p.fullscreen = fullscreen;
  if (!remembered) return p;
  // A size asked for is a window of that size, not the fullscreen of last time.
  if (scale == 0) {
    p.w = remembered->w;
    p.h = remembered->h;
    p.fullscreen = fullscreen || remembered->fullscreen;
  }
  const PixelRect* on = nullptr;
  if (remembered->x && remembered->y) {
    for (const PixelRect& d : displays) {
      // The middle is taken with the size chosen above, before it is limited: x = 1500 and w = 800
      // give 1900, still on a display 1920 wide from 0.
      if (inside(d, *remembered->x + p.w / 2, *remembered->y + p.h / 2)) {
        on = &d;
        break;
      }
    }
    if (on) {
      p.x = remembered->x;
      p.y = remembered->y;
    }
  }
  const PixelRect* limit = on ? on : displays.empty() ? nullptr : &displays.front();
  const WindowSize least = window_size(1, aspect);
  if (scale == 0) {
    if (limit) {
      p.w = std::min(p.w, limit->w);
      p.h = std::min(p.h, limit->h);
    }
    // Raised after the limit is applied, so the smallest picture wins over a display that is
    // smaller still.
    p.w = std::max(p.w, least.w);
    p.h = std::max(p.h, least.h);
  }
  // Kept within the display it is on.
  if (on) {
    // The window above moves from 1500 to 1920 - 800 = 1120. If it is wider than the display, the
    // inner max keeps the upper bound from falling below the lower, which std::clamp forbids, and
    // the left edges align.
    p.x = std::clamp(*p.x, on->x, std::max(on->x, on->x + on->w - p.w));
    p.y = std::clamp(*p.y, on->y, std::max(on->y, on->y + on->h - p.h));
  }
  return p;
}

void note_window(WindowGeometry& memory, int x, int y, int w, int h, bool fullscreen) {
  memory.fullscreen = fullscreen;
  if (fullscreen || w <= 0 || h <= 0) return;
  memory.x = x;
  memory.y = y;
  memory.w = w;
  memory.h = h;
}
