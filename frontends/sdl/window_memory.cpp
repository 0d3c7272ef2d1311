// SPDX-License-Identifier: MIT
#include "frontends/sdl/window_memory.h"

#include <cstdio>

std::vector<PixelRect> display_areas() {
  std::vector<PixelRect> areas;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
      areas.push_back({r.x, r.y, r.w, r.h});
  }
  return areas;
}

WindowPlace window_to_open(const Options& o, WindowMemory& memory) {
  const bool aspect = !o.no_aspect;
  const std::vector<PixelRect> displays = display_areas();
  int scale = o.scale;
  if (scale <= 0)
    scale = displays.empty() ? 2 : fitting_scale(displays.front().w, displays.front().h, aspect);
  WindowPlace p =
      window_to_open(o, load_window_place(memory.path), window_size(scale, aspect), displays);
  memory.place = p;
  return p;
}

SDL_Window* create_window(const char* title, const WindowPlace& p, Uint32 flags) {
  if (p.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  return SDL_CreateWindow(title, p.x.value_or(int(SDL_WINDOWPOS_CENTERED)),
                          p.y.value_or(int(SDL_WINDOWPOS_CENTERED)), p.w, p.h, flags);
}

void follow_window(WindowMemory& memory, SDL_Window* window) {
  if (!window) return;
  const Uint32 flags = SDL_GetWindowFlags(window);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  // A minimised or maximised window's size is not the one to come back to.
  const bool normal = !(flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED));
  const bool fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  if (normal || fullscreen)
    note_window(memory.place, x, y, w, h, fullscreen);
  else
    memory.place.fullscreen = false;
}

void save_window_memory(WindowMemory& memory, SDL_Window* window, const std::string& program) {
  if (memory.path.empty()) return;
  follow_window(memory, window);
  std::string error;
  if (!save_window_place(memory.path, memory.place, error))
    std::fprintf(stderr, "%s: cannot remember the window: %s\n", program.c_str(), error.c_str());
}
