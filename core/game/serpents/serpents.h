// SPDX-License-Identifier: MIT
// Serpents: the serpent table with each serpent's body ring, placement and hatching, growth
// and dropped segments, drawing, bites, shrinking and death.
#pragma once

#include <array>
#include <cstdint>

#include "core/services/services.h"

struct Game;

inline constexpr int SERPENT_COUNT = 7;
inline constexpr int RING_SIZE = 28;
inline constexpr int MAX_LENGTH = 7;
inline constexpr int SEGMENT_STEPS = 4;
inline constexpr std::int16_t NO_CELL_BASE = 50;  // NO_CELL of serpent s is 50 + s

inline constexpr std::array<std::int16_t, 8> entry_steps_by_length = {24, 24, 24, 24,
                                                                      28, 32, 36, 40};
inline constexpr std::array<std::int16_t, 8> release_gap_by_length = {0, 0, 37, 41, 45, 49, 53, 57};

template <typename T>
using PerSerpent = std::array<T, SERPENT_COUNT>;
template <typename T>
using Ring = std::array<std::array<T, RING_SIZE>, SERPENT_COUNT>;
template <typename T>
using Slots = std::array<std::array<T, MAX_LENGTH>, SERPENT_COUNT>;

// The serpent table: parallel arrays indexed by serpent number (0 the player, 1 and 2 the
// spares, 3..5 the enemies, 6 the hatchling of the player's egg).
struct SerpentTable {
  PerSerpent<std::int16_t> serpent_screen{};
  PerSerpent<std::int16_t> serpent_x{};
  PerSerpent<std::int16_t> serpent_y{};
  PerSerpent<std::int16_t> serpent_col{};
  PerSerpent<std::int16_t> serpent_row{};
  PerSerpent<std::int16_t> serpent_wall_left{};
  PerSerpent<std::int16_t> serpent_wall_down{};
  PerSerpent<std::int16_t> serpent_wall_right{};
  PerSerpent<std::int16_t> serpent_wall_up{};
  PerSerpent<std::int16_t> serpent_alive{};
  PerSerpent<std::int16_t> serpent_cell_type{};
  PerSerpent<std::int16_t> serpent_dying{};
  PerSerpent<std::int16_t> serpent_turned{};
  PerSerpent<std::int16_t> serpent_head{};
  PerSerpent<std::int16_t> serpent_death_count{};
  PerSerpent<std::int16_t> serpent_turn_pending{};
  PerSerpent<std::int16_t> serpent_length{};
  PerSerpent<std::int16_t> serpent_drop_count{};
  PerSerpent<std::int16_t> release_tick{};
  PerSerpent<std::uint8_t> serpent_dir{};
  PerSerpent<std::uint8_t> serpent_want_dir{};
  PerSerpent<std::uint8_t> serpent_length_at_death{};

  // The body ring: the head's last 28 steps.
  Ring<std::uint8_t> ring_dir{};
  Ring<std::int16_t> ring_screen{};
  Ring<std::int16_t> ring_cell{};
  Ring<std::int16_t> ring_x{};
  Ring<std::int16_t> ring_y{};

  // Dropped-segment slots, indexed by the number of the segment that was dropped.
  Slots<std::uint8_t> drop_active{};
  Slots<std::uint8_t> drop_timer{};
  Slots<std::int16_t> drop_screen{};
};

// The working copy of one serpent that the stepping and steering code moves.
struct WorkingCopy {
  std::int16_t cur_x = 0;
  std::int16_t cur_y = 0;
  std::int16_t cur_screen = 0;
  std::int16_t cur_cell_type = 0;
  std::int16_t cur_col = 0;
  std::int16_t cur_row = 0;
  std::int16_t cur_wall_left = 0;
  std::int16_t cur_wall_down = 0;
  std::int16_t cur_wall_right = 0;
  std::int16_t cur_wall_up = 0;
  std::int16_t cur_turn_pending = 0;
  std::int16_t cur_turned = 0;
  std::int16_t cur_head = 0;
  std::uint8_t cur_dir = 0;
  std::uint8_t cur_want_dir = 0;
  std::array<std::uint8_t, 4> cur_try_dirs{};
};

// --- Ring arithmetic and cell codes ---
constexpr int ring_entry(int head, int k) {
  return (head + RING_SIZE - SEGMENT_STEPS * k) % RING_SIZE;
}
// The entry one segment further back than entry i: ring_entry(head, k + 1) from
// ring_entry(head, k), without the division.
constexpr int ring_behind(int i) {
  return i >= SEGMENT_STEPS ? i - SEGMENT_STEPS : i + RING_SIZE - SEGMENT_STEPS;
}
constexpr std::int16_t cell_code(int row, int column) {
  return std::int16_t(100 * (row + 1) + column);
}
constexpr int cell_code_column(int code) { return code % 100; }
constexpr int cell_code_row(int code) { return (code - code % 100) / 100 - 1; }
constexpr bool is_player_kind(int s) { return s < 3 || s == 6; }
// Ring index of serpent s's tail.
int tail_entry(const Game& g, int s);
// Screen anchor of the sprite's first byte for a head at (row, column) with pixel offsets x, y.
constexpr std::int16_t anchor_of(int row, int column, int x, int y) {
  return std::int16_t(screen_offset(24 * column + 4 + x, 16 * row + 22 + y));
}

// --- Spawning and placement ---
void place_player_kind(Game& g, int n);
void place_enemies(Game& g);
void replace_enemies(Game& g);
void place_in_cell(Game& g, std::int16_t y);
void place_at_entrance(Game& g, int c);
void set_entrance_walls(Game& g, int c);
void hatch_egg(Game& g, int e, int s, std::int16_t x, std::int16_t y);
void hatch_enemy_egg(Game& g, int e);
int hatch_player_egg(Game& g);
void fill_ring_stacked(Game& g, int s);
void fill_ring_entry(Game& g, int s);

// --- Body growth and ring update ---
std::int16_t segment_screen(const Game& g, int s, int k);
void grow_serpent(Game& g, int s);
void drop_segment(Game& g, int s, int k);
void cancel_laying(Game& g, int s);

// --- Serpent drawing ---
void draw_serpent(Game& g, int s);
// Every serpent alive and not dying, or every one of them but s.
enum RedrawChoice : int { REDRAW_ALL = 0, REDRAW_ALL_BUT = 1 };
void redraw_serpents(Game& g, int exclude, int s);
void draw_egg_tail(Game& g, int s, int e, std::int16_t anchor);

// --- Bites, shrinking and death ---
void check_bites(Game& g, int e);
void lose_segment(Game& g, int s);
void start_dying(Game& g, int s, int m);
void dying_step(Game& g, int s);
void fade_drops(Game& g, int s);
