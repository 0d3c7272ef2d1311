// SPDX-License-Identifier: MIT
// The machine services both programs call: screen memory and sprites, keyboard, text,
// clock, delay, tone, number formatting, random numbers and small integer helpers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "core/pc/machine.h"
#include "core/pc/screen.h"

// A sprite record: rows (byte), bytes per row (byte), then the pixel bytes row by row in the
// screen's own format, four pixels a byte, leftmost pixel in the top two bits.
using Sprite = const std::uint8_t*;

inline constexpr std::uint8_t pixel_mask[4] = {0xC0, 0x30, 0x0C, 0x03};

// --- Screen and sprites ---
//
// Every service that writes screen memory charges its cost and keeps its effects on the
// caller's data whether or not the screen is seen (Machine::screen_seen); only the writes
// themselves are left out when nothing can ever show them.

// From a byte to the one two pixel rows below it: the next row of the same bank.
inline constexpr int TWO_ROWS = screen_offset(0, 2);
// The same column one pixel row down: from the odd bank back to the next even row, from the
// even bank over to the odd one.
constexpr std::uint16_t next_row(std::uint16_t o) {
  return std::uint16_t((o & BANK_BYTES) ? o - BANK_BYTES + ROW_BYTES : o + BANK_BYTES);
}

void init_video(Machine& m);
void select_palette(Machine& m, int palette);
// The sprite blits: a copy, or a copy whose first or last byte of each row is merged (ored)
// with what was under it. They are called several thousand times a second of play, so they
// are inline: an unseen blit is then no more than its charge.
enum class SpriteMerge { none, first, last };
// What a blit costs the emulated machine: its set-up and every byte of the sprite.
inline std::uint64_t blit_cost(Sprite sprite) {
  return cost::BLIT_CALL + cost::BLIT_BYTE * std::uint64_t(sprite[0] * sprite[1]);
}
// A blit seen: the sprite written into screen memory, then its charge.
template <SpriteMerge MERGE>
void write_sprite(Machine& m, Sprite sprite, std::uint16_t offset);
template <SpriteMerge MERGE>
void blit(Machine& m, Sprite sprite, std::uint16_t offset) {
  if (m.screen_seen())
    write_sprite<MERGE>(m, sprite, offset);
  else
    m.charge(blit_cost(sprite));
}
inline void blit_copy(Machine& m, Sprite sprite, std::uint16_t offset) {
  blit<SpriteMerge::none>(m, sprite, offset);
}
inline void blit_or_first(Machine& m, Sprite sprite, std::uint16_t offset) {
  blit<SpriteMerge::first>(m, sprite, offset);
}
inline void blit_or_last(Machine& m, Sprite sprite, std::uint16_t offset) {
  blit<SpriteMerge::last>(m, sprite, offset);
}
// The blit a picture's table names.
inline void blit_merged(Machine& m, Sprite sprite, std::uint16_t offset, SpriteMerge merge) {
  switch (merge) {
    case SpriteMerge::none: blit_copy(m, sprite, offset); break;
    case SpriteMerge::first: blit_or_first(m, sprite, offset); break;
    case SpriteMerge::last: blit_or_last(m, sprite, offset); break;
  }
}
// Draws `count` rows of a one-pixel column at pixel column x, emptying `source` as it goes.
void plot_column(Machine& m, std::uint8_t* source, int x, std::uint16_t base, int count);
void fill_rows(Machine& m, int column, int row, int width, int height, std::uint8_t value);
// Fills pixel columns x0..x1 of rows y0..y1 with `pattern`; the pixels beside them in the end
// bytes keep their colours.
void fill_pixels(Machine& m, int x0, int y0, int x1, int y1, std::uint8_t pattern);
void draw_playfield_frame(Machine& m);

// --- Keyboard, text, clock, delay and tone ---

std::uint8_t read_key(Machine& m);
// -1 (all bits set) when a key is waiting, else 0; the key stays in the buffer.
std::int16_t key_waiting(Machine& m);
void set_cursor(Machine& m, std::uint8_t row, std::uint8_t column);
void put_char(Machine& m, std::uint8_t character);
void print_at(Machine& m, const char* text, std::uint8_t row, std::uint8_t column);
std::uint16_t read_clock_ticks(Machine& m);
// The game's delay: count + delay_adjust iterations; 0 or less returns at once, and a sum
// above 32 767 waits 32 767.
void delay(Machine& m, std::int16_t count, std::int16_t delay_adjust);
// The title's delay: count iterations, 65 536 for a count of 0.
void title_delay(Machine& m, std::uint16_t count);
// A blocking square-wave tone; 0 units sounds 65 536 units.
void sound_tone(Machine& m, std::uint16_t units, std::uint16_t divisor);

// --- Number formatting and random numbers ---

// printf-style "%d", "%0Nd" and plain characters, written into `buffer` with a terminating
// NUL and never past its end; returns the buffer.
char* format_text(std::span<char> buffer, const char* format, std::initializer_list<int> values);
void seed_random(std::uint16_t& random_seed, std::uint16_t value);
std::int16_t next_random(std::uint16_t& random_seed);
std::int16_t max_of(std::int16_t a, std::int16_t b);
std::int16_t min_of(std::int16_t a, std::int16_t b);
std::int16_t abs_of(std::int16_t a);
