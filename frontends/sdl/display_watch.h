// SPDX-License-Identifier: MIT
// Under X the display can go away under a running window: the server ends, or another client
// destroys our window. Xlib then calls its error handlers, where nothing can unwind; they end
// the run through display_lost(), which still finishes every output.
#pragma once

#include <SDL.h>

#include <functional>

// Installs the handlers when `window` lives on X; elsewhere it does nothing.
void watch_display(SDL_Window* window);
// Lets the window go (before it is destroyed): Xlib's own handlers come back.
void unwatch_display();

// The display went away under the window (X's BadWindow or its I/O error): called from the
// error handlers, where nothing can unwind. The run's outputs are finished here and the
// process ends with status 1; the call does not return.
[[noreturn]] void display_lost();

// What display_lost() runs first: the run's finishing of its outputs (set by the run, cleared
// with an empty function).
void set_display_lost_finish(std::function<void()> finish);
