// SPDX-License-Identifier: MIT
// The window remembered from one start to the next: its size, place and fullscreen state,
// kept in a small file of ours at the end of a window run. Plain text, so that it can be
// checked without a window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frontends/sdl/window_geometry.h"

// "coilrunner-window 1", then "size W H", "place X Y" (when known) and "fullscreen 0|1".
std::string format_window_place(const WindowGeometry& p);
// Nothing when the text is not such a file or its values make no sense.
std::optional<WindowGeometry> parse_window_place(std::string_view text);

// Reads the file; nothing when it is missing or damaged (it is then written anew at the end).
std::optional<WindowGeometry> load_window_place(const std::string& path);
bool save_window_place(const std::string& path, const WindowGeometry& p, std::string& error);
