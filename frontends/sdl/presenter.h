// SPDX-License-Identifier: MIT
// Shows screen memory in the window: decodes and enlarges on the CPU only the parts of screen
// memory that changed since the last present and hands the window just those rectangles of its
// pixels, so that a tick that moves a few sprites costs a few small copies and never a software
// OpenGL.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/pc/machine.h"
#include "core/pc/scaling.h"
#include "core/pc/screen.h"
#include "frontends/sdl/overlay.h"
#include "frontends/sdl/x11_surface.h"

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
  // The window's pixels as last presented, 0xRRGGBB row by row, with their size.
  std::vector<std::uint32_t> shown_pixels(int& w, int& h) const;
  // Whether the pixels go to the X server in shared memory, past SDL's surface.
  bool shares_memory_with_x() const { return x11_ != nullptr; }

 private:
  // Where the next present draws: the window's pixels (or the canvas standing for them).
  struct Target {
    std::uint32_t* pixels = nullptr;
    int w = 0, h = 0, stride = 0;
  };
  bool take_target(Target& t);
  void find_changes(const ScreenMemory& screen);
  void add_change(int b0, int b1, int y);
  void decode(const ScreenMemory& screen, int y, int b0, int b1);

  SDL_Window* window_;
  const bool aspect_;
  std::unique_ptr<X11Surface> x11_;
  ScreenMemory shown_{};
  int shown_palette_ = -1;
  bool full_ = true;
  Target last_;  // the target of the last present, to notice a new one
  SDL_Surface* surface_ = nullptr;
  bool direct_ = false;  // SDL's surface, drawn straight into
  PixelRect dest_;
  PixelRect message_;  // where the overlay's message was drawn last

  // A rectangle of screen memory with changes: bytes [b0, b1) of rows [y0, y1).
  struct Change {
    int b0, b1, y0, y1;
  };
  std::vector<Change> changes_;

  Scaler scaler_;
  std::vector<std::uint32_t> picture_ = std::vector<std::uint32_t>(SCREEN_W * SCREEN_H);
  std::vector<std::uint32_t> canvas_;  // the window's pixels, 0xRRGGBB, unless drawn directly
  std::vector<SDL_Rect> rects_;
};
