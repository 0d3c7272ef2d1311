// SPDX-License-Identifier: MIT
// The window remembered from one start to the next: its size, place and fullscreen state,
// kept in a small file of ours at the end of a window run. Pure arithmetic and text, so that
// it can be checked without a window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pc/scaling.h"
#include "run/options.h"

struct WindowPlace {
  int w = 0, h = 0;         // size of the window (not fullscreen), in the desktop's units
  std::optional<int> x, y;  // its top left corner; none: wherever the desktop puts it
  bool fullscreen = false;
  bool operator==(const WindowPlace&) const = default;
};

// "coilrunner-window 1", then "size W H", "place X Y" (when known) and "fullscreen 0|1".
std::string format_window_place(const WindowPlace& p);
// Nothing when the text is not such a file or its values make no sense.
std::optional<WindowPlace> parse_window_place(std::string_view text);

// Reads the file; nothing when it is missing or damaged (it is then written anew at the end).
std::optional<WindowPlace> load_window_place(const std::string& path);
bool save_window_place(const std::string& path, const WindowPlace& p, std::string& error);

// The window to open. The command line and the settings file come first (a scale gives that
// window size, fullscreen opens fullscreen), then the remembered window, then `fallback`, the
// size the window would have had anyway. A remembered place whose middle lies on none of the
// `displays` (their usable areas) is dropped, and a remembered size is kept within the display
// and no smaller than the picture at scale 1.
WindowPlace window_to_open(const Options& o, const std::optional<WindowPlace>& remembered,
                           WindowSize fallback, const std::vector<PixelRect>& displays);

// Follows the window while it lives: a move or resize of the window that is not fullscreen is
// what will be remembered, so a window that ends fullscreen comes back fullscreen and, once
// F11 is pressed again, at the size it had before.
void note_window(WindowPlace& memory, int x, int y, int w, int h, bool fullscreen);
