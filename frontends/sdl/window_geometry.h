// SPDX-License-Identifier: MIT
// The window's geometry: its size and place out of fullscreen, and whether it is fullscreen.
// What the window opens at, follows while it lives and hands to the next program; plain
// arithmetic, so that it can be checked without a window.
#pragma once

#include <optional>
#include <vector>

#include "core/pc/scaling.h"

struct WindowGeometry {
  int w = 0, h = 0;         // size of the window (not fullscreen), in the desktop's units
  std::optional<int> x, y;  // its top left corner; none: wherever the desktop puts it
  bool fullscreen = false;
  bool operator==(const WindowGeometry&) const = default;
};

// The window to open. What the command line and the settings file ask come first (a `scale`
// above 0 gives that window size, `fullscreen` opens fullscreen), then the remembered window,
// then `fallback`, the size the window would have had anyway. A remembered place whose middle
// lies on none of the `displays` (their usable areas) is dropped, and a remembered size is
// kept within the display and no smaller than the picture at scale 1.
WindowGeometry window_to_open(int scale, bool fullscreen, bool aspect,
                              const std::optional<WindowGeometry>& remembered, WindowSize fallback,
                              const std::vector<PixelRect>& displays);

// Follows the window while it lives: a move or resize of the window that is not fullscreen is
// what will be remembered, so a window that ends fullscreen comes back fullscreen and, once
// F11 is pressed again, at the size it had before.
void note_window(WindowGeometry& memory, int x, int y, int w, int h, bool fullscreen);
