// SPDX-License-Identifier: MIT
// Fullscreen on F11 and Alt+Enter. A window manager makes a window fill the desktop when asked;
// without one (a bare X server) nobody would, so the window is made borderless and as large as
// its display by hand, and put back where it was afterwards.
#pragma once

#include <SDL.h>

#include <optional>

class Fullscreen {
 public:
  explicit Fullscreen(SDL_Window* window) : window_(window) {}
  bool on() const;
  void set(bool on);
  // The window's place and size before it went fullscreen (or now, when it is not).
  SDL_Rect windowed() const;

 private:
  SDL_Window* window_;
  std::optional<SDL_Rect> by_hand_;  // fullscreen made by hand: the place before
  std::optional<SDL_Rect> before_;   // fullscreen by the window manager: the place before
};

// Whether a window manager looks after the window's display (always so outside X11).
bool window_manager_running(SDL_Window* window);
