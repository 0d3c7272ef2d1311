// SPDX-License-Identifier: MIT
#include "frontends/libretro/pad_initials.h"

#include <libretro.h>

#include "core/game/scores/scores.h"
#include "core/pc/display.h"
#include "frontends/libretro/retro_input.h"

namespace {

constexpr int KEY_ENTER = 13;
constexpr int CHOSEN_COLOUR = 2;
// A direction held goes on by itself after a quarter of a second, five steps a second.
constexpr int REPEAT_AFTER = 15;
constexpr int REPEAT_EVERY = 12;
constexpr int FROM_BEFORE = -1;

constexpr bool held(std::uint16_t buttons, unsigned id) { return buttons >> id & 1; }

// Whether the cell at `row`, `column` shows `character` as the firmware draws it: colour 3 where
// the glyph is set, 0 elsewhere.
bool shows(const Machine& m, std::uint8_t row, std::uint8_t column, char character) {
  const auto& glyph = m.font().glyphs[std::uint8_t(character)];
  for (int i = 0; i < 8; ++i)
    for (int b = 0; b < 8; ++b)
      if (pixel_at(m.screen(), column * 8 + b, row * 8 + i) != (glyph[i] & (0x80 >> b) ? 3 : 0))
        return false;
  return true;
}

bool prompt_shown(const Machine& m) {
  for (int i = 0; ENTRY_PROMPT[i] != 0; ++i)
    if (!shows(m, ENTRY_PROMPT_ROW, std::uint8_t(ENTRY_PROMPT_COL + i), ENTRY_PROMPT[i]))
      return false;
  return true;
}

}  // namespace

std::optional<std::uint8_t> waiting_initial(const Machine& m) {
  const bool on_a_place = m.cursor_row == ENTRY_ROW && m.cursor_col >= ENTRY_COL &&
                          m.cursor_col < ENTRY_COL + ENTRY_PLACES;
  if (!on_a_place || m.replaying() || !prompt_shown(m)) return std::nullopt;
  return m.cursor_col;
}

std::vector<int> PadKeys::presses(std::uint16_t now, bool entry_waits) {
  const std::uint16_t before = before_;
  before_ = now;
  const int way = held(now, RETRO_DEVICE_ID_JOYPAD_UP) - held(now, RETRO_DEVICE_ID_JOYPAD_DOWN);
  if (!entry_waits) {
    chosen_ = 0;
    // A direction still held from steering as the entry begins chooses nothing until let go.
    held_way_ = way;
    held_ = FROM_BEFORE;
    return pad_presses(before, now);
  }
  if (way != held_way_) held_ = 0;
  held_way_ = way;
  if (way != 0 && held_ != FROM_BEFORE) {
    if (held_ == 0 || (held_ >= REPEAT_AFTER && (held_ - REPEAT_AFTER) % REPEAT_EVERY == 0))
      chosen_ = (chosen_ + INITIALS_CHOICE.size() + way) % INITIALS_CHOICE.size();
    ++held_;
  }
  // The entry knows no key that takes an initial back; the other buttons would only type
  // initials nobody chose, so they rest until the entry ends.
  std::vector<int> keys;
  const std::uint16_t pressed = now & ~before;
  if (held(pressed, RETRO_DEVICE_ID_JOYPAD_A)) keys.push_back(chosen());
  if (held(pressed, RETRO_DEVICE_ID_JOYPAD_START)) keys.push_back(KEY_ENTER);
  return keys;
}

void show_chosen(std::uint32_t* picture, const Font& font, int palette, std::uint8_t column,
                 std::uint8_t character) {
  const Colours& colours = PALETTE_RGB[palette ? 1 : 0];
  const auto& glyph = font.glyphs[character];
  for (int i = 0; i < 8; ++i) {
    std::uint32_t* row = picture + (ENTRY_ROW * 8 + i) * SCREEN_W + column * 8;
    for (int b = 0; b < 8; ++b) row[b] = colours[glyph[i] & (0x80 >> b) ? CHOSEN_COLOUR : 0];
  }
}
