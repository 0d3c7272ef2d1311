// SPDX-License-Identifier: MIT
// Putting a serpent's head anywhere by hand, for the movement and steering tests.
#pragma once

#include <array>
#include <cstdint>

#include "core/game/game.h"

// The head sprite's anchor worked out from scratch: the byte holding the head's pixel, one
// byte left of it when moving right, one two-row step up when moving down.
inline int expected_anchor(int col, int row, int x, int y, std::uint8_t dir) {
  int px = 4 + 24 * col + x, py = 22 + 16 * row + y;
  int base = (py / 2) * 80 + (py % 2) * 8192 + px / 4;
  if (dir == 'l') return base - 1;
  if (dir == 'z') return base - 80;
  return base;
}

// Serpent s's head at a cell, offsets and direction, with the real walls of that cell.
inline void put_head(Game& g, int s, int col, int row, int x, int y, std::uint8_t dir, int length) {
  SerpentTable& t = g.serpents;
  auto i = std::size_t(s);
  t.serpent_col[i] = std::int16_t(col);
  t.serpent_row[i] = std::int16_t(row);
  t.serpent_x[i] = std::int16_t(x);
  t.serpent_y[i] = std::int16_t(y);
  t.serpent_dir[i] = dir;
  t.serpent_screen[i] = std::int16_t(expected_anchor(col, row, x, y, dir));
  t.serpent_alive[i] = 1;
  t.serpent_length[i] = std::int16_t(length);
  g.state.current_serpent = std::int16_t(s);
  g.cur.cur_col = std::int16_t(col);
  g.cur.cur_row = std::int16_t(row);
  enter_cell(g, s);
}

// Cells reachable from row 7 column 0 through the sides that the cell being left has open.
inline std::array<bool, MAZE_CELLS> playable_region(Game& g) {
  std::array<bool, MAZE_CELLS> seen{};
  std::array<int, MAZE_CELLS> todo{};
  int n = 0;
  seen[7 * MAZE_COLS] = true;
  todo[n++] = 7 * MAZE_COLS;
  while (n > 0) {
    int cell = todo[--n], r = cell / MAZE_COLS, c = cell % MAZE_COLS;
    const CellWalls& w = cell_walls[maze_cell(g, r, c)];
    const int next[4][3] = {
        {w.left, r, c - 1}, {w.down, r + 1, c}, {w.right, r, c + 1}, {w.up, r - 1, c}};
    for (const auto& nb : next) {
      if (nb[0] || nb[1] < 0 || nb[1] >= MAZE_ROWS || nb[2] < 0 || nb[2] >= MAZE_COLS) continue;
      int id = nb[1] * MAZE_COLS + nb[2];
      if (!seen[std::size_t(id)]) seen[std::size_t(id)] = true, todo[n++] = id;
    }
  }
  return seen;
}
