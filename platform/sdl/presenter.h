// SPDX-License-Identifier: MIT
// Shows screen memory in the window: decodes and enlarges on the CPU only the rows that changed
// since the last present and hands the window just those rectangles of its surface, so that a
// tick that moves a few sprites costs a few small copies and never a software OpenGL.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "platform/sdl/overlay.h"
#include "platform/sdl/scaling.h"

using ScreenMemory = std::array<std::uint8_t, SCREEN_BYTES>;

class Presenter {
 public:
  Presenter(SDL_Window* window, bool aspect);

  // Whether `screen` in `palette` differs from what the window shows.
  bool changed(const ScreenMemory& screen, int palette) const;
  // The window's contents are gone or its size changed: the next present draws it all.
  void invalidate() { full_ = true; }
  // Shows the screen, with the overlay's message (if any, as it looks at `now`) over it only
  // in the window; false when the window has no surface to draw into.
  bool present(const ScreenMemory& screen, int palette, Overlay* overlay = nullptr,
               const Font* font = nullptr, Overlay::Clock::time_point now = {});

 private:
  void decode_row(const ScreenMemory& screen, int y);

  SDL_Window* window_;
  const bool aspect_;
  ScreenMemory shown_{};
  int shown_palette_ = -1;
  bool full_ = true;
  SDL_Surface* surface_ = nullptr;
  int surface_w_ = 0, surface_h_ = 0;
  bool direct_ = false;  // drawn straight into the surface
  PixelRect dest_;
  PixelRect message_;  // where the overlay's message was drawn last

  Scaler scaler_;
  std::vector<std::uint32_t> picture_ = std::vector<std::uint32_t>(SCREEN_W * SCREEN_H);
  std::vector<std::uint32_t> canvas_;  // the window's pixels, 0xRRGGBB, unless drawn directly
  std::vector<SDL_Rect> rects_;
};
