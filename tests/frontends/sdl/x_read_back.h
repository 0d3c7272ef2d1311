// SPDX-License-Identifier: MIT
// What an X server shows in a window, read back from the server itself (apart, since Xlib's
// names clash with ours).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// The window's pixels, 0xRRGGBB row by row, once every request before has been done; empty
// when the window is not on an X server.
std::vector<std::uint32_t> x_window_pixels(SDL_Window* window, int& w, int& h);
