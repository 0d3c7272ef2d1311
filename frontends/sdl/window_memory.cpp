// SPDX-License-Identifier: MIT
#include "frontends/sdl/window_memory.h"

#include <cstdio>
#include <utility>

// Decides which window opens and keeps a RememberedWindow in step with it until it closes.
// window_to_open seeds the geometry, create_window turns one into an SDL window, follow_window
// folds in the live state, and save_window_memory follows once more before calling the save
// callback. display_areas gives them the desktop's usable rectangles, leaving out displays SDL
// cannot describe or that have no area.
std::vector<PixelRect> display_areas() {
  std::vector<PixelRect> areas;
  const int n = SDL_GetNumVideoDisplays();
  // SDL returns a negative count on failure, which leaves the list empty.
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
      areas.push_back({r.x, r.y, r.w, r.h});
  }
  return areas;
}

WindowGeometry window_to_open(const WindowConfig& c, RememberedWindow& memory) {
  // The place of the program before comes first.
  if (c.handed_over) return memory.geometry = *c.handed_over;
  const std::vector<PixelRect> displays = display_areas();
  int scale = c.scale;
  // Zero or less means no scale was asked for. Only the fallback size uses the fitted one: c.scale
  // is passed on unchanged below.
  if (scale <= 0)
    scale = displays.empty() ? 2 : fitting_scale(displays.front().w, displays.front().h, c.aspect);
  return memory.geometry = window_to_open(c.scale, c.fullscreen, c.aspect, c.remembered,
                                          window_size(scale, c.aspect), displays);
}

SDL_Window* create_window(const char* title, const WindowGeometry& p, Uint32 flags) {
  if (p.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // An axis without a remembered position is centred on its own.
  return SDL_CreateWindow(title, p.x.value_or(int(SDL_WINDOWPOS_CENTERED)),
                          p.y.value_or(int(SDL_WINDOWPOS_CENTERED)), p.w, p.h, flags);
}

void follow_window(RememberedWindow& memory, SDL_Window* window) {
  if (!window) return;
  const Uint32 flags = SDL_GetWindowFlags(window);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  // A minimised or maximised window's size is not the one to come back to.
  const bool normal = !(flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED));
  const bool fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  // Fullscreen is noted even if the window is also flagged maximised; otherwise the last normal
  // geometry stays and only its flag is cleared.
  if (normal || fullscreen)
    note_window(memory.geometry, x, y, w, h, fullscreen);
  else
    memory.geometry.fullscreen = false;
}

void save_window_memory(RememberedWindow& memory, SDL_Window* window, const std::string& program) {
  if (!memory.save) return;
  follow_window(memory, window);
  // Emptied before the call, so a failed save is not tried again.
  const auto save = std::exchange(memory.save, nullptr);
  std::string error;
  if (!save(memory.geometry, error))
    std::fprintf(stderr, "%s: cannot remember the window: %s\n", program.c_str(), error.c_str());
}
