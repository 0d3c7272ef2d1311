// Putting a serpent's head anywhere by hand, for the movement and steering tests.
#pragma once

#include <cstdint>

#include "game/game.h"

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
