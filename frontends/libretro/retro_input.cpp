// SPDX-License-Identifier: MIT
#include "frontends/libretro/retro_input.h"

#include <libretro.h>

#include <algorithm>
#include <array>

#include "core/pc/font.h"
#include "core/pc/key_script.h"

namespace {

constexpr int key(SpecialKey k) { return int(k); }

// Rows are scanned in this order, so buttons pressed in the same frame type their keys in it: Up
// before A, for instance. A button without a row types nothing.
constexpr std::array<PadKey, 11> PAD_KEYS = {{
    {RETRO_DEVICE_ID_JOYPAD_UP, key(SpecialKey::up), "Up"},
    {RETRO_DEVICE_ID_JOYPAD_DOWN, key(SpecialKey::down), "Down"},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, key(SpecialKey::left), "Left"},
    {RETRO_DEVICE_ID_JOYPAD_RIGHT, key(SpecialKey::right), "Right"},
    {RETRO_DEVICE_ID_JOYPAD_A, 's', "Sound on or off"},
    {RETRO_DEVICE_ID_JOYPAD_B, 'p', "The other colour scheme"},
    {RETRO_DEVICE_ID_JOYPAD_Y, 'n', "A new game"},
    {RETRO_DEVICE_ID_JOYPAD_SELECT, 'h', "The high-score table"},
    {RETRO_DEVICE_ID_JOYPAD_START, 27, "Pause"},
    {RETRO_DEVICE_ID_JOYPAD_L, '-', "Slower"},
    {RETRO_DEVICE_ID_JOYPAD_R, '+', "Faster again"},
}};

}  // namespace

std::span<const PadKey> pad_keys() { return PAD_KEYS; }

std::vector<int> pad_presses(std::uint16_t before, std::uint16_t now) {
  std::vector<int> keys;
  // Keeps just the buttons that have gone down since the last call, so holding one types its key
  // once: before 0b01 and now 0b11 leave 0b10.
  const std::uint16_t pressed = now & ~before;
  for (const PadKey& p : PAD_KEYS)
    if (pressed >> p.id & 1) keys.push_back(p.key);
  return keys;
}

// The keycode is tried first, and the character counts only when no case matches.
int keyboard_key(unsigned keycode, std::uint32_t character) {
  switch (keycode) {
    case RETROK_UP: return key(SpecialKey::up);
    case RETROK_DOWN: return key(SpecialKey::down);
    case RETROK_LEFT: return key(SpecialKey::left);
    case RETROK_RIGHT: return key(SpecialKey::right);
    case RETROK_F1: return key(SpecialKey::f1);
    case RETROK_ESCAPE: return 27;
    case RETROK_RETURN:
    case RETROK_KP_ENTER: return 13;
    case RETROK_BACKSPACE: return 8;
    case RETROK_TAB: return 9;
    case RETROK_KP_PLUS: return '+';
    case RETROK_KP_MINUS: return '-';
    default: break;
  }
  // A character the firmware's code page has (the initials may be any of them).
  if (character > 0 && character < 0x80) return int(character);
  // Only 0, a key press without text, gets this far.
  if (character < 0x80) return key(SpecialKey::none);
  // The search covers the upper half, but the result is counted from the table's start, making it
  // the code page byte: é (U+00E9) gives 0x82.
  auto it = std::find(CP437_UNICODE.begin() + 0x80, CP437_UNICODE.end(), char32_t(character));
  return it == CP437_UNICODE.end() ? key(SpecialKey::none) : int(it - CP437_UNICODE.begin());
}

// Matches L and R on the pad as well as the keypad's minus and plus, since all of them arrive as
// these two characters.
bool is_speed_key(int k) { return k == '-' || k == '+'; }
