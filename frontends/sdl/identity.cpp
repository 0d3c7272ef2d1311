// SPDX-License-Identifier: MIT
#include "frontends/sdl/identity.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

namespace {

// The window manager scales the icon down as it needs; one mid-sized picture serves.
constexpr int WINDOW_ICON_SIZE = 64;

}  // namespace

void set_window_class() {
  // SDL2 reads the class from the environment when it makes a window; the game started by the
  // title inherits it.
  setenv("SDL_VIDEO_X11_WMCLASS", WINDOW_CLASS, 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", WINDOW_CLASS, 1);
  // Where SDL2 runs on a later SDL, the same is a hint.
  SDL_SetHint("SDL_APP_ID", WINDOW_CLASS);
  SDL_SetHint(SDL_HINT_APP_NAME, "Coilrunner");
}

void set_window_icon(SDL_Window* window, const EmblemRows& emblem) {
  if (emblem.rows == 0) return;
  std::vector<std::uint32_t> px = emblem_icon(emblem, WINDOW_ICON_SIZE);
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(px.data(), WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, 32,
                                         WINDOW_ICON_SIZE * 4, SDL_PIXELFORMAT_ARGB8888);
  // Without an icon the window still works: nothing to report.
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}
