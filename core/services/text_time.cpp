// SPDX-License-Identifier: MIT
#include "core/services/services.h"

std::uint8_t read_key(Machine& m) { return m.read_key(); }

std::int16_t key_waiting(Machine& m) { return m.key_waiting() ? -1 : 0; }

void set_cursor(Machine& m, std::uint8_t row, std::uint8_t column) {
  m.cursor_row = row;
  m.cursor_col = column;
}

namespace {

// The glyph into its 8x8 cell at the cursor.
void draw_glyph(Machine& m, std::uint8_t character) {
  const auto& glyph = m.font().glyphs[character];
  int x = m.cursor_col * 8;
  for (int i = 0; i < 8; ++i) {
    int y = m.cursor_row * 8 + i;
    // Each glyph bit becomes a two-bit pixel: colour 3 where set, colour 0 elsewhere.
    unsigned wide = 0;
    for (int b = 0; b < 8; ++b) {
      if (glyph[i] & (0x80 >> b)) wide |= 3u << (14 - 2 * b);
    }
    const unsigned o = screen_offset(x, y);
    m.vram(o) = std::uint8_t(wide >> 8);
    m.vram(o + 1) = std::uint8_t(wide);
  }
}

}  // namespace

void put_char(Machine& m, std::uint8_t character) {
  if (m.screen_seen()) draw_glyph(m, character);
  m.charge(cost::CHAR);
}

void print_at(Machine& m, const char* text, std::uint8_t row, std::uint8_t column) {
  set_cursor(m, row, column);
  for (int n = 0; n < 80 && text[n] != 0; ++n) {
    put_char(m, std::uint8_t(text[n]));
    ++column;  // a byte: wraps after 255
    set_cursor(m, row, column);
  }
}

std::uint16_t read_clock_ticks(Machine& m) { return m.clock_ticks(); }

void delay(Machine& m, std::int16_t count, std::int16_t delay_adjust) {
  int sum = count + delay_adjust;
  // A sum beyond the word's range would wrap round to a negative count and skip the wait
  // altogether just when the player asked for the slowest game: it stops at the top instead.
  if (sum > 0) m.charge(cost::DELAY_ITERATION * std::uint64_t(sum > 32767 ? 32767 : sum));
}

void title_delay(Machine& m, std::uint16_t count) {
  std::uint64_t n = count == 0 ? 65536 : count;
  m.charge(cost::DELAY_ITERATION * n);
}

void sound_tone(Machine& m, std::uint16_t units, std::uint16_t divisor) {
  m.tone(divisor, units == 0 ? 65536u : units);
}
