// SPDX-License-Identifier: MIT
// The least a window like ours can cost: no game and no scaling, only what every frame and
// every chunk of sound needs. It opens a 960 x 720 window, and 60 times a second it wakes on
// the X connection's deadline, changes one sprite-sized rectangle of the shared pixels and
// hands it to the X server; the sound device takes its 20 ms chunks from a queue fed at each
// frame, as the game's is. scripts/measure-window measures it beside the programs.
// Usage: window_floor [SECONDS [silent|still]]   (default 24). To tell the shares apart:
// `silent` opens no sound device, `still` hands the X server nothing (it only wakes).
#include <SDL.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontends/sdl/audio_out.h"
#include "frontends/sdl/x11_surface.h"

#if defined(COIL_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 24;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("window_floor", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 960, 720, SDL_WINDOW_SHOWN);
  if (!window) {
    std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 1;
  }
  std::unique_ptr<X11Surface> x11 = X11Surface::open(window);
  std::uint32_t* pixels = x11 ? x11->pixels(960, 720) : nullptr;
  if (!pixels) {
    std::fprintf(stderr, "window_floor: needs an X server that shares memory\n");
    return 1;
  }
#if defined(COIL_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_GetWindowWMInfo(window, &info);
  Display* display = info.info.x11.display;
#endif
  const std::string mode = argc > 2 ? argv[2] : "";
  const bool silent = mode == "silent", still = mode == "still";
  AudioOut audio("window_floor", 1.0f);
  if (!silent && audio.open()) audio.set_running(true);

  const auto frame = std::chrono::nanoseconds(1'000'000'000 / 60);
  const Clock::time_point start = Clock::now();
  Clock::time_point next = start, pumped = start;
  std::vector<float> sound(800);  // a frame's samples
  for (long n = 0; Clock::now() - start < std::chrono::duration<double>(seconds); ++n) {
    // A 72 x 43 rectangle, about what a moving sprite changes at this size.
    const SDL_Rect r{int(n % 800), 300, 72, 43};
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        pixels[std::size_t(y) * std::size_t(x11->stride()) + std::size_t(x)] =
            n % 2 ? 0xFF5555u : 0x55FF55u;
    if (!still) x11->put(&r, 1);
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = (i / 40) % 2 ? 0.3f : -0.3f;
    audio.queue(sound);
    if (Clock::now() - pumped > std::chrono::milliseconds(250)) {
      SDL_PumpEvents();
      pumped = Clock::now();
    }
    next += frame;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(next - Clock::now());
    if (ns.count() <= 0) continue;
#if defined(COIL_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    const timespec timeout{time_t(ns.count() / 1'000'000'000), long(ns.count() % 1'000'000'000)};
    if (ppoll(&fd, 1, &timeout, nullptr) > 0) SDL_PumpEvents();
#else
    SDL_Delay(Uint32(ns.count() / 1'000'000));
#endif
  }
  x11.reset();
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
