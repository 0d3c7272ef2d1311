// SPDX-License-Identifier: MIT
#include "frontends/sdl/fullscreen.h"

#include <SDL_syswm.h>

#ifdef COIL_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

bool window_manager_running(SDL_Window* window) {
#if defined(COIL_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Without an X11 window the answer is true, which makes set() leave fullscreen to SDL.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // A compliant window manager names its check window on the root window.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  // The lookup creates no atom: None means that no client has ever used the name on this server,
  // so no window manager has set it.
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                     XA_WINDOW, &type, &format, &items, &after, &data);
  // A missing property still returns Success, but with type None and no items, so all three are
  // checked.
  const bool present = got == Success && type == XA_WINDOW && items == 1;
  if (data) XFree(data);
  return present;
#else
  (void)window;
  return true;
#endif
}

namespace {
SDL_Rect place_of(SDL_Window* window) {
  SDL_Rect r{};
  SDL_GetWindowPosition(window, &r.x, &r.y);
  SDL_GetWindowSize(window, &r.w, &r.h);
  return r;
}
}  // namespace

bool Fullscreen::on() const {
  // Fullscreen made by hand sets no SDL flag; the saved rectangle itself marks it.
  return by_hand_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

SDL_Rect Fullscreen::windowed() const {
  if (by_hand_) return *by_hand_;
  // before_ can outlast fullscreen when something other than set() ended it; on() is then false
  // and the present place counts.
  if (before_ && on()) return *before_;
  return place_of(window_);
}

void Fullscreen::set(bool full) {
  if (full == on()) return;
  if (full) {
    const SDL_Rect before = place_of(window_);
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // If a window manager runs, or the display or its bounds cannot be found, control falls
    // through to SDL's own fullscreen.
    if (!window_manager_running(window_) && display >= 0 &&
        SDL_GetDisplayBounds(display, &bounds) == 0) {
      // The place was read before the border, position and size change; read later it would be the
      // fullscreen one.
      by_hand_ = before;
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
      return;
    }
    before_ = before;
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  if (by_hand_) {
    // Copied out, because reset() destroys the stored rectangle.
    const SDL_Rect r = *by_hand_;
    by_hand_.reset();
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, r.w, r.h);
    SDL_SetWindowPosition(window_, r.x, r.y);
    return;
  }
  SDL_SetWindowFullscreen(window_, 0);
  before_.reset();
}
