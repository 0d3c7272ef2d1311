// SPDX-License-Identifier: MIT
// What the PC's keyboard firmware would put into the type-ahead buffer for an SDL key press.
// Characters come from text input, so that the layout and Shift are respected; a key press
// gives a code only for keys that type no character (ESC, Enter, arrows, function keys, ...).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// Keys the window keeps for itself; they never reach the program. F11 and Alt+Enter switch
// between window and fullscreen, F12 takes a screenshot, Ctrl+M switches the sound output,
// F5 saves the run, F9 loads the newest save, F8 takes back five seconds.
enum class WindowKey { none, fullscreen, screenshot, mute, save, load, rewind };
WindowKey window_key(const SDL_Keysym& key);

// The code a key press gives, or -1 when it gives none: lone modifiers and lock keys, the
// window's own keys, and keys whose character arrives as text input instead (so that nothing
// is delivered twice).
int key_press_code(const SDL_Keysym& key, bool strict_keys);

// The codes of the characters of a text-input string (UTF-8): printable ASCII as itself,
// other characters through the PC's character set; what it lacks is dropped.
void text_codes(const char* utf8, std::vector<std::uint8_t>& out);
