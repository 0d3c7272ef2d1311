// SPDX-License-Identifier: MIT
// Under X the display can go away under a running window: the server ends, or another client
// destroys our window. Xlib then calls its error handlers, where nothing can unwind; they end
// the run through display_lost(), which still finishes every output.
#pragma once

#include <SDL.h>

// Installs the handlers when `window` lives on X; elsewhere it does nothing.
void watch_display(SDL_Window* window);
// Lets the window go (before it is destroyed): Xlib's own handlers come back.
void unwatch_display();
