// SPDX-License-Identifier: MIT
#include "x_read_back.h"

#include <SDL_syswm.h>

#ifdef COIL_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::vector<std::uint32_t> x_window_pixels(SDL_Window* window, int& w, int& h) {
  w = h = 0;
  SDL_SysWMinfo info;
  // SDL reads the version first to learn which struct layout the caller was built with, so it must
  // be set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* display = info.info.x11.display;
  // False keeps events already queued on SDL's own connection, so SDL still receives them.
  XSync(display, False);
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, info.info.x11.window, &a)) return {};
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, unsigned(a.width),
                            unsigned(a.height), AllPlanes, ZPixmap);
  if (!image) return {};
  // Set only once the image is held, so every failure leaves 0 x 0 beside the empty vector.
  w = a.width;
  h = a.height;
  std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
  // In a window 320 wide, pixel (2, 1) lands at 322.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
          std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
  XDestroyImage(image);
  return out;
}

#else

std::vector<std::uint32_t> x_window_pixels(SDL_Window*, int& w, int& h) {
  w = h = 0;
  return {};
}

#endif
