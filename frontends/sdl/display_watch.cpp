// SPDX-License-Identifier: MIT
#include "frontends/sdl/display_watch.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
// The function lives in a local static, built on first use, which the setter and display_lost()
// share through this reference.
std::function<void()>& display_lost_finish() {
  static std::function<void()> finish;
  return finish;
}
}  // namespace

void set_display_lost_finish(std::function<void()> finish) {
  display_lost_finish() = std::move(finish);
}

void display_lost() {
  static bool finishing = false;
  // An error while finishing must not finish twice.
  if (!finishing && display_lost_finish()) {
    // Set before the call: if finishing runs into another display error, the nested call skips
    // this block and goes straight to the exit.
    finishing = true;
    display_lost_finish()();
  }
  // _Exit() runs no atexit handlers or static destructors and need not flush stdio, so open
  // streams are flushed first.
  std::fflush(nullptr);
  std::_Exit(1);
}

#ifdef COIL_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

Window g_window = 0;
XErrorHandler g_previous = nullptr;

int on_io_error(Display*) { display_lost(); }

int on_error(Display* display, XErrorEvent* e) {
  // Our window gone: as a window, or as the drawable the picture is put into.
  const bool gone = e->error_code == BadWindow || e->error_code == BadDrawable;
  if (gone && g_window != 0 && e->resourceid == g_window) display_lost();
  return g_previous ? g_previous(display, e) : 0;
}

}  // namespace

void watch_display(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  g_window = info.info.x11.window;
  XSetIOErrorHandler(on_io_error);
  XErrorHandler previous = XSetErrorHandler(on_error);
  // On a second watch Xlib hands back on_error itself; kept as g_previous, it would make on_error
  // call itself without end.
  if (previous != on_error) g_previous = previous;
}

void unwatch_display() {
  if (g_window == 0) return;
  g_window = 0;
  // Null brings back Xlib's default handler.
  XSetIOErrorHandler(nullptr);
  XSetErrorHandler(g_previous);
  g_previous = nullptr;
}

#else

void watch_display(SDL_Window*) {}
void unwatch_display() {}

#endif
