// SPDX-License-Identifier: MIT
// What the window machine is given by the run: the options the window uses, and what it needs
// from outside the window (the window remembered, where F12 writes, a way to write pictures,
// the emblem for its icon).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/pc/machine.h"
#include "core/pc/screen.h"
#include "frontends/sdl/icon.h"
#include "frontends/sdl/screenshot.h"
#include "frontends/sdl/window_geometry.h"

struct WindowConfig {
  std::string program = "coilrunner";  // starts the lines written to standard error

  int scale = 0;  // 0: fit the desktop (or the window remembered)
  bool fullscreen = false;
  bool aspect = true;  // the 4:3 picture; false: square pixels
  double speed = 1.0;  // 0 or less: 1
  std::optional<std::uint64_t> stop_after_ns;
  bool mute = false;
  int volume = 100;  // percent
  bool strict_keys = false;
  bool gamepad = true;
  bool pause_when_inactive = false;  // without focus or minimised, time stands still

  // The window of the program before, which the window opens as; else `remembered`, the
  // window at the end of the last run.
  std::optional<WindowGeometry> handed_over;
  std::optional<WindowGeometry> remembered;
  // Writes the window down for the next start, once, as the window closes; empty: nothing is.
  std::function<bool(const WindowGeometry&, std::string& error)> remember;

  std::string screenshot_folder;  // where F12 writes, made when missing; empty: here
  PictureWriter write_picture;    // empty: F12 cannot save
  EmblemRows emblem;              // the window's icon; empty: the desktop's own
  // --run-ahead: the screen (and its palette) to show instead of the machine's, when there is
  // one; empty: the machine's own.
  std::function<const ScreenMemory*(const Machine& m, int& palette)> shown_ahead;
  // The host's turn, at the window's sync points and while the program waits for a key: the
  // run kept for going back copies itself there now and then (`may_copy`) and goes back when
  // asked. Called where nothing of the window's own is on the program's stack; it may return
  // at an earlier moment of the run. Empty: nothing is kept.
  std::function<void(bool may_copy)> host_turn;
};
