// SPDX-License-Identifier: MIT
// The player's input in a libretro front end, turned into the game's keys: the RetroPad's
// d-pad steers and its buttons type the game's other keys; the keyboard types every key.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// One pad button and the key it types.
struct PadKey {
  unsigned id;  // RETRO_DEVICE_ID_JOYPAD_*
  int key;      // a character code or a SpecialKey
  const char* description;
};

// Every button the game uses, in the order the front end lists them.
std::span<const PadKey> pad_keys();

// The keys typed by the buttons pressed now and not before (one bit per button id, as
// RETRO_DEVICE_ID_JOYPAD_MASK reads them); a button held types its key once.
std::vector<int> pad_presses(std::uint16_t before, std::uint16_t now);

// The key a key press on the keyboard types (its libretro key code and character), or
// SpecialKey::none for one the game has no use for.
int keyboard_key(unsigned keycode, std::uint32_t character);

// The keys that slow the game down and speed it up again, which a core option turns off.
bool is_speed_key(int key);
