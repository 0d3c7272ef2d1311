// SPDX-License-Identifier: MIT
// What title hands to game when it starts it, as the PC would have kept it: the screen memory
// and palette (the game finds the title's last picture until it sets the video mode again),
// and where the window was, so that the game's window opens in the same place and state. It
// travels in an anonymous memory file that the started program inherits, named by an
// environment variable, so that the command line stays the one title always passed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/pc/machine.h"

inline constexpr const char* HANDOVER_VARIABLE = "COILRUNNER_HANDOVER_FD";

struct Handover {
  std::array<std::uint8_t, SCREEN_BYTES> screen{};
  int palette = 0;
  // The window's place and size in window units; w == 0 when there was no window.
  int x = 0, y = 0, w = 0, h = 0;
  bool fullscreen = false;
};

// Writes `h` into a memory file left open for the next program and names it in the
// environment; false when the system cannot (the next program then starts as from a shell).
bool pass_handover(const Handover& h);

// The hand-over this program was started with, if any, and forgets it (closing the file and
// removing the variable). Anything that does not read back exactly as written is ignored.
std::optional<Handover> take_handover();
