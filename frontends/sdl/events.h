// SPDX-License-Identifier: MIT
// What the window system's events mean to the machine: typed keys for the type-ahead buffer,
// the window's own keys, focus and visibility, and when the picture must be drawn afresh.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "frontends/sdl/keyboard.h"

// What the window system has said of the window: whether it is in front and shown (which
// --pause-when-inactive goes by), and whether its picture must be drawn afresh.
struct WindowActivity {
  // A new window is taken to be in front until the window system says otherwise.
  bool focused = true;
  bool minimized = false;
  bool redraw = true;  // the window's contents are gone or its size changed
};

struct EventHandlers {
  std::function<void(std::uint8_t)> key;   // a code for the type-ahead buffer
  std::function<void(WindowKey)> command;  // F11, F12, Ctrl+M: once a press
};

// Handles one event; closing the window throws RunEnded.
void handle_event(const SDL_Event& e, bool strict_keys, WindowActivity& activity,
                  const EventHandlers& handlers);
