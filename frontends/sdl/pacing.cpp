// SPDX-License-Identifier: MIT
#include "frontends/sdl/pacing.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

#if defined(COIL_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <poll.h>

#include <ctime>
#endif

namespace {

using std::chrono::milliseconds;

// Further behind than this the pace starts afresh rather than racing to catch up.
constexpr HostDuration MAX_LAG = milliseconds(1000);

class RealClock : public HostClock {
 public:
  HostTime now() override { return std::chrono::steady_clock::now(); }
  bool wait_until(HostTime until) override {
    const HostDuration left = until - now();
    if (left <= HostDuration::zero()) return true;
    // Something for SDL already: events pushed by its other threads, or read from the
    // display while waiting for a reply.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
#if defined(COIL_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    // SDL polls controllers every millisecond while any is there: its own wait then.
    if (display_ && !(SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_NumJoysticks() > 0)) {
      // A few times a second the caller pumps SDL's events all the same: SDL notices a
      // controller plugged in and holds the screen saver off there.
      const HostTime t = now();
      if (t - looked_ >= LOOK_EVERY || XEventsQueued(display_, QueuedAlready) > 0) {
        looked_ = t;
        return true;
      }
      XFlush(display_);
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      const auto ns = std::max<std::int64_t>(
          0, std::chrono::duration_cast<std::chrono::nanoseconds>(until - t).count());
      const timespec timeout{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
      // A signal ends the wait early too: the caller looks at the stop flag.
      if (ppoll(&fd, 1, &timeout, nullptr) == 0) return false;
      looked_ = now();
      return true;
    }
#endif
    auto ms = std::chrono::ceil<milliseconds>(left).count();
    return SDL_WaitEventTimeout(nullptr, int(std::min<decltype(ms)>(ms, 1000))) != 0;
  }
  void wait_on(SDL_Window* window) override {
#if defined(COIL_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    display_ = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
      display_ = info.info.x11.display;
#else
    (void)window;
#endif
  }

 private:
#if defined(COIL_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  static constexpr HostDuration LOOK_EVERY = milliseconds(250);
  Display* display_ = nullptr;
  HostTime looked_{};  // when the caller was last told to look at the events
#endif
};

}  // namespace

HostClock& real_host_clock() {
  static RealClock clock;
  return clock;
}

std::uint64_t Pacer::emulated_at(HostTime t) const {
  double real_ns = std::chrono::duration<double, std::nano>(t - real_anchor_).count();
  return emu_anchor_ + std::uint64_t(std::max(0.0, real_ns * speed_));
}

HostTime Pacer::real_at(std::uint64_t emulated_ns) const {
  double emu = double(std::int64_t(emulated_ns - emu_anchor_));
  return real_anchor_ + std::chrono::duration_cast<HostDuration>(
                            std::chrono::duration<double, std::nano>(emu / speed_));
}

void Pacer::catch_up_check(HostTime t, std::uint64_t emulated_ns) {
  if (t - real_at(emulated_ns) > MAX_LAG) anchor(t, emulated_ns);
}

bool Pacer::behind(HostTime t, std::uint64_t emulated_ns) const {
  return t - real_at(emulated_ns) > DEFAULT_FRAME;
}

std::uint64_t Pacer::emulated_span(HostDuration d) const {
  return std::uint64_t(std::chrono::duration<double, std::nano>(d).count() * speed_);
}
