// SPDX-License-Identifier: MIT
// The window remembered, on the SDL side: which window to open, following it while it lives,
// and writing it down when it closes.
#pragma once

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

#include "run/options.h"
#include "run/window_state.h"

struct WindowMemory {
  explicit WindowMemory(std::string file = {}) : path(std::move(file)) {}
  std::string path;   // the file; empty: nothing is read or written
  WindowPlace place;  // what will be written
};

// The usable areas of the desktop's displays.
std::vector<PixelRect> display_areas();

// The window to open, after the options and what `memory.path` remembers; the memory starts
// from it. Without a scale and without a remembered window it fits the desktop, as always.
WindowPlace window_to_open(const Options& o, WindowMemory& memory);

// SDL_CreateWindow for that window; `flags` are added to the fullscreen flag it needs.
SDL_Window* create_window(const char* title, const WindowPlace& p, Uint32 flags);

// Takes in the window's size, place and fullscreen state: after opening it, on every
// SDL_WINDOWEVENT_MOVED and SDL_WINDOWEVENT_SIZE_CHANGED, and after switching fullscreen.
void follow_window(WindowMemory& memory, SDL_Window* window);

// Writes the memory (after a last follow_window); a failure is one line on standard error.
void save_window_memory(WindowMemory& memory, SDL_Window* window, const std::string& program);
