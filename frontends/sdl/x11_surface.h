// SPDX-License-Identifier: MIT
// The window's pixels in memory shared with the X server (MIT-SHM), handed over rectangle by
// rectangle without waiting for the server. SDL's own window surface does the same copy but
// then waits for a reply from the server after every update: a round trip, and a wake-up of
// the program, each frame. Where there is no X server, or it cannot share memory with us, or
// its visual is not 0xRRGGBB in 32 bits, there is none of this and SDL's surface serves.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

class X11Surface {
 public:
  // None unless `window` is on an X server that can share memory with this process.
  static std::unique_ptr<X11Surface> open(SDL_Window* window);
  ~X11Surface();
  X11Surface(const X11Surface&) = delete;
  X11Surface& operator=(const X11Surface&) = delete;

  // The pixels of a w x h window, 0xRRGGBB row by row, `stride()` pixels apart; made afresh
  // (black) when the size changes. Null when the server refuses them: then the surface is of
  // no further use.
  std::uint32_t* pixels(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }
  int stride() const { return stride_; }
  // Shows these rectangles of the pixels in the window. The server copies them when it gets
  // to the request; what is drawn next is not due for a frame, by when it has long done so.
  void put(const SDL_Rect* rects, int n);

  struct Parts;

 private:
  explicit X11Surface(std::unique_ptr<Parts> parts);
  void release();

  std::unique_ptr<Parts> parts_;
  int w_ = 0, h_ = 0, stride_ = 0;
};
