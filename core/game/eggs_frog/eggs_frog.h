// SPDX-License-Identifier: MIT
// Eggs, frog and gate bars: the eggs that serpents lay and that hatch or are eaten, the frog
// that hops through the maze over its walls, and the bars of the nests' doors and gates.
#pragma once

#include <array>
#include <cstdint>

#include "core/game/serpents/serpents.h"
#include "core/services/services.h"

struct Game;

// Egg records, one per serpent number; only 0 and 3..5 ever lay.
struct EggRecords {
  PerSerpent<std::int16_t> plain_tail{};
  PerSerpent<std::int16_t> egg_present{};
  PerSerpent<std::int16_t> egg_cell{};
  PerSerpent<std::int16_t> egg_screen{};
  PerSerpent<std::int16_t> egg_waiting{};
  PerSerpent<std::int16_t> egg_timer{};
  PerSerpent<std::int16_t> egg_laying{};
  PerSerpent<std::int16_t> egg_counter{};

  std::int16_t enemy_egg_busy = 0;
  std::int16_t player_egg_busy = 0;
  std::uint8_t enemy_splat_egg = 0;
  std::uint8_t enemy_splat_frames = 0;
  std::uint8_t player_splat_egg = 0;
  std::uint8_t player_splat_frames = 0;
};

// What a busy frog is doing: the values of frog_action.
enum FrogAction : std::int16_t {
  FROG_HOPPING = 0,          // a hop to the next cell over its walls, or two
  FROG_COMING_IN = 1,        // sliding from outside into its first cell
  FROG_GOING_OUT = 2,        // sliding out of the maze
  FROG_WAITING_OUTSIDE = 3,  // one cell along the edge, unseen
};

// Whether a serpent that catches the frog grows by a segment; on a walk home it does not.
enum CatchGrowth : int { CATCHER_KEEPS_LENGTH = 0, CATCHER_GROWS = 1 };

// The frog. Column and row count from 1 inside the maze (0 and 14, 0 and 12 outside).
struct Frog {
  std::int16_t frog_col = 0;
  std::int16_t frog_row = 0;
  std::int16_t frog_cell = 0;
  std::int16_t frog_screen = 0;
  std::int16_t frog_wall_left = 0;
  std::int16_t frog_wall_down = 0;
  std::int16_t frog_wall_right = 0;
  std::int16_t frog_wall_up = 0;
  std::int16_t frog_wandering = 0;
  std::int16_t frog_wake_tick = 0;
  std::int16_t frog_move_steps = 0;
  std::int16_t frog_splat_frames = 0;
  std::int16_t frog_visible = 0;
  std::int16_t frog_in_maze = 0;
  std::int16_t frog_busy = 0;
  std::int16_t frog_step = 0;
  std::int16_t frog_idle_odds = 0;
  std::uint8_t frog_dir = 0;
  Sprite frog_sprite = nullptr;
  std::int16_t frog_target_egg = 0;
  std::int16_t frog_action = 0;
  std::int16_t frog_double_hop = 0;
  std::int16_t frog_second_hop_steps = 0;
};

// The blank picture of 10 rows by 3 bytes that erases an egg, a splat or a tail.
extern const Sprite BLANK_10x3;
// The six splat frames, frame 5 being all blank.
extern const std::array<Sprite, 6> splat_frames;

// --- Eggs ---
void enemy_egg_cycle(Game& g, int n);
void player_lay_egg(Game& g);
void place_egg(Game& g);
void draw_eggs(Game& g);
void eat_eggs(Game& g);
void egg_splat_step(Game& g, int e);
void frog_eats_enemy_eggs(Game& g);

// --- Frog ---
void frog_level_start(Game& g);
void frog_reset(Game& g);
void frog_pick_edge(Game& g);
void frog_tick(Game& g);
void frog_pick_direction(Game& g);
bool frog_next_cell_inside(Game& g);
bool frog_two_cells_inside(Game& g);
bool cell_inside(int column, int row);
void frog_face_inward(Game& g);
void frog_commit_move(Game& g);
void frog_mend_wall(Game& g);
void frog_caught(Game& g, int s, int grow);
void frog_splat_step(Game& g);
void frog_erase(Game& g);
void sound_frog_hop(Game& g, int step);

// --- Gate bars ---
inline constexpr std::uint16_t enemy_door_bar = 0x1EF1;
inline constexpr std::uint16_t enemy_gate_bar = 0x1771;
inline constexpr std::uint16_t player_gate_bar = 0x17B9;
inline constexpr std::uint16_t player_door_bar = 0x1F2D;
void draw_bar(Game& g, std::uint16_t p, int k);
void draw_closing_bar(Game& g, std::uint16_t p, int k);
void open_bar_slowly(Game& g, std::uint16_t p);
void close_gate_bars(Game& g);
void animate_enemy_entry_bars(Game& g, std::int16_t t);
// Frame k (0..19) of the side door of the player nest, between row 10 columns 9 and 10.
void draw_side_door(Game& g, int k);
// The closed upright wall pieces, 12 rows x 1 byte of colour 2: the rightmost pixel of a byte
// and the leftmost pixel of the next one (frame 0 of the side door's series).
extern const Sprite wall_piece_right;
extern const Sprite wall_piece_left;
