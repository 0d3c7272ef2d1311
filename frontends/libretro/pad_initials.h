// SPDX-License-Identifier: MIT
// The initials with the pad alone. While the game's entry of initials waits, up and down choose
// a character, A types it and Start ends the entry as Enter does. The character being chosen is
// drawn over the picture handed to the front end, never into screen memory: the game, its trace
// and its recording are those of the same keys typed on a keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/pc/font.h"
#include "core/pc/machine.h"

// What up and down go through, in order, wrapping round; the keyboard types any other.
inline constexpr std::string_view INITIALS_CHOICE = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";

// The column of the place the entry's next initial goes in, when the entry waits on this screen
// (its prompt is shown and the firmware cursor stands on one of its places); nothing otherwise,
// nor while a recording replays, when the player's keys do not count.
std::optional<std::uint8_t> waiting_initial(const Machine& m);

// The pad's buttons as keys, frame by frame: the game's keys (pad_presses), or while the entry
// waits, the entry's own.
class PadKeys {
 public:
  // The keys typed by the buttons held `now` (one bit per RETRO_DEVICE_ID_JOYPAD_* id).
  std::vector<int> presses(std::uint16_t now, bool entry_waits);
  // The character up and down have come to; the first of INITIALS_CHOICE when an entry begins.
  std::uint8_t chosen() const { return std::uint8_t(INITIALS_CHOICE[chosen_]); }

 private:
  std::uint16_t before_ = 0;
  std::size_t chosen_ = 0;
  int held_way_ = 0;  // up (1), down (-1) or neither, as held
  int held_ = 0;      // frames it has been held while the entry waits, or -1: since before
};

// Draws `character` in the font over the entry's place at `column` in `picture` (320 x 200
// 0xRRGGBB): in the palette's colour 2, unlike the entry's own text in colour 3.
void show_chosen(std::uint32_t* picture, const Font& font, int palette, std::uint8_t column,
                 std::uint8_t character);
