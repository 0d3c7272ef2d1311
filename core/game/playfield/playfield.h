// SPDX-License-Identifier: MIT
// Playfield: the mazes and their drawing, the nest gates, the movement of a serpent's head
// from cell to cell through the working copy, the player's step, the steering of serpents
// that nobody steers, the scripted walks, and the two colour schemes.
#pragma once

#include <array>
#include <cstdint>

#include "core/game/playfield/mazes.h"
#include "core/services/services.h"

struct Game;

// The maze cells of all twenty mazes, a working copy of the table: the gate operations change
// it, and a change lasts until the other gate operation runs, across levels too.
struct MazeState {
  std::array<std::uint8_t, MAZE_COUNT* MAZE_CELLS> maze_cells = MAZE_TABLE;
};

// The sprite pointer tables that the colour toggle points at set A or set B. All null until
// the first toggle.
struct ColourSets {
  std::array<Sprite, 18> player_sprites{};
  std::array<Sprite, 24> enemy_sprites{};
  std::array<Sprite, 4> frog_sprites{};  // facing up, down, left, right
};

// One pen byte per pixel column of a cell: colour 2 at that pixel's place in its byte.
inline constexpr std::array<std::uint8_t, 24> wall_pen = {
    0x80, 0x20, 0x08, 0x02, 0x80, 0x20, 0x08, 0x02, 0x80, 0x20, 0x08, 0x02,
    0x80, 0x20, 0x08, 0x02, 0x80, 0x20, 0x08, 0x02, 0x80, 0x20, 0x08, 0x02};

// The cell type of (row, column) in the current maze.
std::uint8_t& maze_cell(Game& g, int row, int column);

// --- Maze tables and drawing ---
void draw_maze(Game& g);
void open_gates(Game& g);
void close_gates(Game& g);
void fill_rect(Game& g, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1,
               std::uint8_t pattern);
// Whether the cleared playfield gets the player's serpent and the spares drawn back.
enum ShowSerpents : std::int16_t { WITHOUT_SERPENTS = 0, WITH_SERPENTS = 1 };
void clear_pockets(Game& g, std::int16_t show_serpents);
void clear_maze_interior(Game& g);
void redraw_playfield(Game& g, std::int16_t show_serpents);

// --- Cell navigation ---
// The step, try and turn functions and player_step move the working copy g.cur of the
// current serpent (set_current_serpent); load_serpent and store_serpent name theirs.
void load_serpent(Game& g, int i);
void store_serpent(Game& g, int i);
void enter_cell(Game& g, int i);
void step_left(Game& g);
void step_right(Game& g);
void step_up(Game& g);
void step_down(Game& g);
void try_left(Game& g);
void try_right(Game& g);
void try_up(Game& g);
void try_down(Game& g);
void try_move(Game& g, std::uint8_t direction);
int turn_to_horizontal(Game& g, std::uint8_t want);
int turn_to_vertical(Game& g, std::uint8_t want);
// Whether `dir` is one of the four directions, and the one opposite it (itself otherwise).
bool is_direction(std::uint8_t dir);
std::uint8_t reverse_of(std::uint8_t dir);
// Whether the head is at the junction point of its direction, where it may turn.
bool at_junction(const Game& g);
// A turn from the head's direction into `want` across it (vertical from sideways, and back).
int turn_across(Game& g, std::uint8_t want);
void player_step(Game& g);

// --- Steering ---
void make_preferences(Game& g, std::int16_t column, std::int16_t target_column, std::int16_t row,
                      std::int16_t target_row);
void prefer_towards(Game& g, int i, std::int16_t target_column, std::int16_t target_row);
void steer_step(Game& g);
void step_until_moved(Game& g);
// Serpent i must be the current serpent: its steps enter cells on the current one's behalf.
void enemy_step(Game& g, int i);
std::int16_t enemy_rest_interval(Game& g);

// --- Scripted walks ---
void walk_home(Game& g, int i);
void player_into_nest(Game& g, int already_there);
void hatchling_into_nest(Game& g, int already_there);
void walk_eat_eggs(Game& g);
void walk_splat_step(Game& g);
void settle_queue_tail(Game& g, int drawn);

// --- Colour scheme toggle ---
void toggle_colour_set(Game& g);
// The set whose pictures are installed: 0 for set A, 1 for set B.
int colour_set_in_use(const Game& g);
