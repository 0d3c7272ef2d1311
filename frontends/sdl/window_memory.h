// SPDX-License-Identifier: MIT
// The window remembered, on the SDL side: which window to open, following it while it lives,
// and having it written down when it closes.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "frontends/sdl/window_config.h"
#include "frontends/sdl/window_geometry.h"

struct RememberedWindow {
  WindowGeometry geometry;  // what will be written
  // Writes it (the run's file); empty: nothing is written.
  std::function<bool(const WindowGeometry&, std::string& error)> save;
};

// The usable areas of the desktop's displays.
std::vector<PixelRect> display_areas();

// The window to open, after the config: the window handed over, else what the options ask
// and what was remembered; the memory starts from it. Without a scale and without a
// remembered window it fits the desktop, as always.
WindowGeometry window_to_open(const WindowConfig& c, RememberedWindow& memory);

// SDL_CreateWindow for that window; `flags` are added to the fullscreen flag it needs.
SDL_Window* create_window(const char* title, const WindowGeometry& p, Uint32 flags);

// Takes in the window's size, place and fullscreen state: after opening it, on every
// SDL_WINDOWEVENT_MOVED and SDL_WINDOWEVENT_SIZE_CHANGED, and after switching fullscreen.
void follow_window(RememberedWindow& memory, SDL_Window* window);

// Writes the memory (after a last follow_window), once: `memory.save` is used up. A failure
// is one line on standard error.
void save_window_memory(RememberedWindow& memory, SDL_Window* window, const std::string& program);
