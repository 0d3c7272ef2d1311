// SPDX-License-Identifier: MIT
// What the window tests share: SDL's dummy drivers, a window machine at a quick pace, and
// synthetic SDL events as the window system would send them.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/art/emblem_art.h"
#include "frontends/sdl/window_machine.h"
#include "run/pictures.h"

// The run's PNG writer, as the window is handed it.
inline bool png_picture(const std::string& path, int w, int h, const std::uint32_t* pixels) {
  return write_png(path, w, h, pixels);
}

// A window that remembers nothing between tests.
inline WindowConfig fast_config() {
  WindowConfig c;
  c.speed = 100;  // keeps real-time pacing short
  c.scale = 1;
  c.write_picture = png_picture;
  c.emblem = emblem_rows(EMBLEM_HALF_ART);
  return c;
}

// No display and no sound card needed.
struct DummyDrivers {
  DummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

// The fixture of every test that opens a window.
class WindowTest : public ::testing::Test {
  DummyDrivers drivers_;
};

// The one window open, whichever it is.
inline SDL_Window* the_window() {
  for (Uint32 id = 1; id < 10000; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

struct TestWindow : WindowMachine {
  explicit TestWindow(const WindowConfig& c = fast_config(), std::vector<ScriptedKey> keys = {},
                      HostClock& clock = real_host_clock())
      : WindowMachine(c, std::move(keys), clock) {}
};

// A host clock that jumps to the end of every wait instead of sleeping, so that tests about
// real time neither take it nor depend on the host's speed. Events scheduled at a time of this
// clock arrive when it passes that time, as if the window system sent them then.
class JumpingClock : public HostClock {
 public:
  HostTime now() override { return now_; }
  bool wait_until(HostTime until) override {
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
    if (!later_.empty() && later_.front().first < until) until = later_.front().first;
    if (until > now_) now_ = until;
    while (!later_.empty() && later_.front().first <= now_) {
      for (SDL_Event& e : later_.front().second) SDL_PushEvent(&e);
      later_.erase(later_.begin());
    }
    return true;
  }
  // Sends `events` once `after` has passed from now (in the order scheduled).
  void send_later(std::chrono::milliseconds after, std::vector<SDL_Event> events) {
    later_.push_back({now_ + after, std::move(events)});
  }

 private:
  HostTime now_ = std::chrono::steady_clock::now();
  std::vector<std::pair<HostTime, std::vector<SDL_Event>>> later_;
};

inline SDL_Event key_down(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
                          bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

inline SDL_Event text_input(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  return e;
}

inline SDL_Event window_event(SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = Uint8(what);
  return e;
}

inline void push_events(std::vector<SDL_Event> events) {
  for (SDL_Event& e : events) SDL_PushEvent(&e);
}

// Plays the window system from another thread: after `delay` it sends the events.
struct LaterEvents {
  LaterEvents(std::chrono::milliseconds delay, std::vector<SDL_Event> events)
      : thread([delay, events] {
          std::this_thread::sleep_for(delay);
          push_events(events);
        }) {}
  ~LaterEvents() { thread.join(); }
  std::thread thread;
};

// A controller plugged in through SDL's virtual joystick, with the standard layout: buttons
// and axes in the order of SDL's controller enumerations.
struct VirtualPad {
  VirtualPad() {
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index >= 0) joystick = SDL_JoystickOpen(index);
  }
  ~VirtualPad() { unplug(); }
  void unplug() {
    if (joystick) SDL_JoystickClose(joystick);
    joystick = nullptr;
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    index = -1;
  }
  void press(SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(joystick, b, 1);
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualButton(joystick, b, 0);
    SDL_JoystickUpdate();
  }
  void stick(int x, int y) {
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, Sint16(x));
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, Sint16(y));
    SDL_JoystickUpdate();
  }
  int index = -1;
  SDL_Joystick* joystick = nullptr;
};

// What SDL's disk audio driver wrote: the device's float samples.
inline std::vector<float> read_floats(const std::vector<std::uint8_t>& bytes) {
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}
