// SPDX-License-Identifier: MIT
// How the desktop knows both programs' windows as one program: the window class, which names
// the desktop entry, and the emblem as the window's icon.
#pragma once

#include "frontends/sdl/icon.h"

struct SDL_Window;

// The window class of both programs (X11 class and instance, Wayland app id).
inline constexpr const char* WINDOW_CLASS = "coilrunner";

// Before SDL_Init: every window made afterwards carries WINDOW_CLASS, so that a dock shows one
// program from the title through the game.
void set_window_class();

// On a created window: the emblem as its icon; without one (no rows) the desktop's own.
void set_window_icon(SDL_Window* window, const EmblemRows& emblem);
