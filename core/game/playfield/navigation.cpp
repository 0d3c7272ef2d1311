// SPDX-License-Identifier: MIT
// Moving a serpent's head through the maze in 2-pixel steps on the working copy, keeping its
// cell, offsets, walls and screen anchor in step. The anchor addresses the head sprite of the
// current direction: the byte holding the head's pixel when moving up or left, one byte to
// the left of it when moving right, one 2-row step above it when moving down.
#include "core/game/game.h"

void load_serpent(Game& g, int i) {
  const SerpentTable& t = g.serpents;
  WorkingCopy& c = g.cur;
  auto n = std::size_t(i);
  c.cur_x = t.serpent_x[n];
  c.cur_y = t.serpent_y[n];
  c.cur_screen = t.serpent_screen[n];
  c.cur_cell_type = t.serpent_cell_type[n];
  c.cur_col = t.serpent_col[n];
  c.cur_row = t.serpent_row[n];
  c.cur_wall_left = t.serpent_wall_left[n];
  c.cur_wall_down = t.serpent_wall_down[n];
  c.cur_wall_right = t.serpent_wall_right[n];
  c.cur_wall_up = t.serpent_wall_up[n];
  c.cur_turn_pending = t.serpent_turn_pending[n];
  c.cur_turned = t.serpent_turned[n];
  c.cur_head = t.serpent_head[n];
  c.cur_dir = t.serpent_dir[n];
  c.cur_want_dir = t.serpent_want_dir[n];
}

void store_serpent(Game& g, int i) {
  SerpentTable& t = g.serpents;
  WorkingCopy& c = g.cur;
  auto n = std::size_t(i);
  c.cur_head = std::int16_t((c.cur_head + 1) % RING_SIZE);
  auto e = std::size_t(c.cur_head);
  t.ring_screen[n][e] = c.cur_screen;
  t.ring_cell[n][e] = cell_code(c.cur_row, c.cur_col);
  t.ring_x[n][e] = c.cur_x;
  t.ring_y[n][e] = c.cur_y;
  t.ring_dir[n][e] = c.cur_dir;

  // The pending flag and the wanted direction belong to whoever steers.
  t.serpent_x[n] = c.cur_x;
  t.serpent_y[n] = c.cur_y;
  t.serpent_screen[n] = c.cur_screen;
  t.serpent_cell_type[n] = c.cur_cell_type;
  t.serpent_col[n] = c.cur_col;
  t.serpent_row[n] = c.cur_row;
  t.serpent_wall_left[n] = c.cur_wall_left;
  t.serpent_wall_down[n] = c.cur_wall_down;
  t.serpent_wall_right[n] = c.cur_wall_right;
  t.serpent_wall_up[n] = c.cur_wall_up;
  t.serpent_turned[n] = c.cur_turned;
  t.serpent_dir[n] = c.cur_dir;
  t.serpent_head[n] = c.cur_head;
}

void enter_cell(Game& g, int i) {
  WorkingCopy& c = g.cur;
  // Every maze is closed at its boundary, so a head never crosses out of the grid; should it
  // ever, the cell outside reads as walled all round rather than as some other maze's cell.
  bool inside = c.cur_row >= 0 && c.cur_row < MAZE_ROWS && c.cur_col >= 0 && c.cur_col < MAZE_COLS;
  std::uint8_t type = inside ? maze_cell(g, c.cur_row, c.cur_col) : std::uint8_t(15);
  const CellWalls& w = cell_walls[type & 15];
  SerpentTable& t = g.serpents;
  auto n = std::size_t(i);
  c.cur_cell_type = type;
  t.serpent_cell_type[n] = type;
  c.cur_wall_left = w.left;
  c.cur_wall_down = w.down;
  c.cur_wall_right = w.right;
  c.cur_wall_up = w.up;
  t.serpent_wall_left[n] = w.left;
  t.serpent_wall_down[n] = w.down;
  t.serpent_wall_right[n] = w.right;
  t.serpent_wall_up[n] = w.up;
}

void step_left(Game& g) {
  WorkingCopy& c = g.cur;
  if (c.cur_x <= 1) {
    --c.cur_col;
    enter_cell(g, g.state.current_serpent);
  }
  c.cur_x = std::int16_t((c.cur_x + 22) % 24);
  if (c.cur_x & 2) --c.cur_screen;
}

void step_right(Game& g) {
  WorkingCopy& c = g.cur;
  if (c.cur_x >= 22) {
    ++c.cur_col;
    enter_cell(g, g.state.current_serpent);
  }
  c.cur_x = std::int16_t((c.cur_x + 2) % 24);
  if (!(c.cur_x & 2)) ++c.cur_screen;
}

void step_down(Game& g) {
  WorkingCopy& c = g.cur;
  if (c.cur_y >= 14) {
    ++c.cur_row;
    enter_cell(g, g.state.current_serpent);
  }
  c.cur_y = std::int16_t((c.cur_y + 2) % 16);
}

void step_up(Game& g) {
  WorkingCopy& c = g.cur;
  if (c.cur_y <= 1) {
    --c.cur_row;
    enter_cell(g, g.state.current_serpent);
  }
  c.cur_y = std::int16_t((c.cur_y + 14) % 16);
}

// A wall stops the head at the junction point of its direction: x 8 left, x 10 right, y 4.
void try_left(Game& g) {
  if (g.cur.cur_wall_left == 0 || g.cur.cur_x > 8)
    step_left(g);
  else
    g.state.step_made = 0;
}

void try_right(Game& g) {
  if (g.cur.cur_wall_right == 0 || g.cur.cur_x < 9)
    step_right(g);
  else
    g.state.step_made = 0;
}

void try_down(Game& g) {
  if (g.cur.cur_wall_down == 0 || g.cur.cur_y < 3) {
    g.cur.cur_screen = std::int16_t(g.cur.cur_screen + TWO_ROWS);
    step_down(g);
  } else {
    g.state.step_made = 0;
  }
}

void try_up(Game& g) {
  if (g.cur.cur_wall_up == 0 || g.cur.cur_y > 4) {
    g.cur.cur_screen = std::int16_t(g.cur.cur_screen - TWO_ROWS);
    step_up(g);
  } else {
    g.state.step_made = 0;
  }
}

void try_move(Game& g, std::uint8_t direction) {
  switch (direction) {
    case DIR_LEFT: try_left(g); break;
    case DIR_DOWN: try_down(g); break;
    case DIR_RIGHT: try_right(g); break;
    case DIR_UP: try_up(g); break;
    default: break;
  }
}

// The anchor corrections move it to what the new direction's sprite needs, before the first
// step in that direction.
int turn_to_horizontal(Game& g, std::uint8_t want) {
  WorkingCopy& c = g.cur;
  if (want == DIR_LEFT) {
    if (c.cur_wall_left != 0) return 0;
    if (c.cur_dir == DIR_DOWN) c.cur_screen = std::int16_t(c.cur_screen + TWO_ROWS);
    c.cur_dir = DIR_LEFT;
    step_left(g);
    c.cur_turned = 1;
    return 1;
  }
  if (want == DIR_RIGHT) {
    if (c.cur_wall_right != 0) return 0;
    c.cur_screen = std::int16_t(c.cur_screen + (c.cur_dir == DIR_UP ? -1 : TWO_ROWS - 1));
    c.cur_dir = DIR_RIGHT;
    step_right(g);
    c.cur_turned = 1;
    return 1;
  }
  return 0;
}

int turn_to_vertical(Game& g, std::uint8_t want) {
  WorkingCopy& c = g.cur;
  if (want == DIR_UP) {
    if (c.cur_wall_up != 0) return 0;
    c.cur_screen = std::int16_t(c.cur_screen - (c.cur_dir == DIR_RIGHT ? TWO_ROWS - 1 : TWO_ROWS));
    c.cur_dir = DIR_UP;
    step_up(g);
    c.cur_turned = 1;
    return 1;
  }
  if (want == DIR_DOWN) {
    if (c.cur_wall_down != 0) return 0;
    if (c.cur_dir == DIR_RIGHT) ++c.cur_screen;
    c.cur_dir = DIR_DOWN;
    step_down(g);
    c.cur_turned = 1;
    return 1;
  }
  return 0;
}

void player_step(Game& g) {
  GameState& st = g.state;
  WorkingCopy& c = g.cur;
  if (st.player_step_count <= 6) {
    // The serpent waits at the entrance while its gate opens.
    player_entry_step(g);
    ++st.player_step_count;
    return;
  }
  st.step_made = 1;
  int s = st.current_serpent;
  load_serpent(g, s);
  if (c.cur_turn_pending == 0) {
    try_move(g, c.cur_dir);
  } else {
    switch (c.cur_dir) {
      case DIR_LEFT:
        if (c.cur_want_dir == DIR_RIGHT) {
          c.cur_dir = DIR_RIGHT;
          --c.cur_screen;
          c.cur_turn_pending = 0;
        } else if (c.cur_x != 8) {
          try_left(g);
        } else {
          c.cur_turn_pending = std::int16_t(1 - turn_to_vertical(g, c.cur_want_dir));
          if (c.cur_turn_pending) try_left(g);
        }
        break;
      case DIR_RIGHT:
        if (c.cur_want_dir == DIR_LEFT) {
          c.cur_dir = DIR_LEFT;
          ++c.cur_screen;
          c.cur_turn_pending = 0;
        } else if (c.cur_x != 10) {
          try_right(g);
        } else {
          c.cur_turn_pending = std::int16_t(1 - turn_to_vertical(g, c.cur_want_dir));
          if (c.cur_turn_pending) try_right(g);
        }
        break;
      case DIR_DOWN:
        if (c.cur_want_dir == DIR_UP) {
          c.cur_dir = DIR_UP;
          step_up(g);
          c.cur_turn_pending = 0;
        } else if (c.cur_y != 4) {
          try_down(g);
        } else {
          c.cur_turn_pending = std::int16_t(1 - turn_to_horizontal(g, c.cur_want_dir));
          if (c.cur_turn_pending) try_down(g);
        }
        break;
      case DIR_UP:
        if (c.cur_want_dir == DIR_DOWN) {
          c.cur_dir = DIR_DOWN;
          step_down(g);
          c.cur_turn_pending = 0;
        } else if (c.cur_y != 4) {
          try_up(g);
        } else {
          c.cur_turn_pending = std::int16_t(1 - turn_to_horizontal(g, c.cur_want_dir));
          if (c.cur_turn_pending) try_up(g);
        }
        break;
      default: break;
    }
  }
  g.serpents.serpent_turn_pending[std::size_t(s)] = c.cur_turn_pending;
  if (st.step_made == 1) {
    store_serpent(g, s);
    if (st.entry_countdown != 0) player_entry_step(g);
    ++st.player_step_count;
  }
  // A signed remainder, as everywhere else the game takes one: once move_count has passed
  // 32 767 it is negative and never 4095.
  if (st.move_count % 4096 == 4095) ++st.enemy_skip_bonus;
}
