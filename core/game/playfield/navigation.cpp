// SPDX-License-Identifier: MIT
// Moving a serpent's head through the maze in 2-pixel steps on the working copy, keeping its
// cell, offsets, walls and screen anchor in step. The anchor addresses the head sprite of the
// current direction: the byte holding the head's pixel when moving up or left, one byte to
// the left of it when moving right, one 2-row step above it when moving down.
#include <array>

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

namespace {

// What a move of the head differs by from one direction to another. Offsets in the cell run
// 0..23 across and 0..15 down; `forward` says which way this direction counts them.
struct Way {
  std::uint8_t dir, reverse;
  bool horizontal;
  int forward;                       // +1 right and down, -1 left and up
  std::int16_t WorkingCopy::*along;  // the offset in the cell this way moves: cur_x or cur_y
  std::int16_t WorkingCopy::*cell;   // cur_col or cur_row
  std::int16_t WorkingCopy::*wall;   // the wall ahead
  int cell_size;
  int advance;   // added to the offset at each step, modulo the cell's size
  int leave_at;  // at or past this offset a step crosses into the next cell
  // A sideways step that lands on this phase (x & 2) has moved the anchor one byte.
  int new_byte_phase;
  int junction;                // where the head may turn: x 8 left, x 10 right, y 4
  int wall_stop;               // a wall ahead stops the head at or past this offset
  int try_shift;               // the anchor's move before a vertical step: one 2-row step
  std::uint8_t turn_from;      // turning into this way from this direction
  int shift_from, shift_else;  // moves the anchor by this, from anywhere else by that
};

enum WayName { LEFT, RIGHT, DOWN, UP };

constexpr Way WAYS[4] = {
    {.dir = DIR_LEFT,
     .reverse = DIR_RIGHT,
     .horizontal = true,
     .forward = -1,
     .along = &WorkingCopy::cur_x,
     .cell = &WorkingCopy::cur_col,
     .wall = &WorkingCopy::cur_wall_left,
     .cell_size = 24,
     .advance = 22,
     .leave_at = 1,
     .new_byte_phase = 2,
     .junction = 8,
     .wall_stop = 8,
     .try_shift = 0,
     .turn_from = DIR_DOWN,
     .shift_from = TWO_ROWS,
     .shift_else = 0},
    {.dir = DIR_RIGHT,
     .reverse = DIR_LEFT,
     .horizontal = true,
     .forward = +1,
     .along = &WorkingCopy::cur_x,
     .cell = &WorkingCopy::cur_col,
     .wall = &WorkingCopy::cur_wall_right,
     .cell_size = 24,
     .advance = 2,
     .leave_at = 22,
     .new_byte_phase = 0,
     .junction = 10,
     .wall_stop = 9,
     .try_shift = 0,
     .turn_from = DIR_UP,
     .shift_from = -1,
     .shift_else = TWO_ROWS - 1},
    {.dir = DIR_DOWN,
     .reverse = DIR_UP,
     .horizontal = false,
     .forward = +1,
     .along = &WorkingCopy::cur_y,
     .cell = &WorkingCopy::cur_row,
     .wall = &WorkingCopy::cur_wall_down,
     .cell_size = 16,
     .advance = 2,
     .leave_at = 14,
     .new_byte_phase = 0,
     .junction = 4,
     .wall_stop = 3,
     .try_shift = TWO_ROWS,
     .turn_from = DIR_RIGHT,
     .shift_from = 1,
     .shift_else = 0},
    {.dir = DIR_UP,
     .reverse = DIR_DOWN,
     .horizontal = false,
     .forward = -1,
     .along = &WorkingCopy::cur_y,
     .cell = &WorkingCopy::cur_row,
     .wall = &WorkingCopy::cur_wall_up,
     .cell_size = 16,
     .advance = 14,
     .leave_at = 1,
     .new_byte_phase = 0,
     .junction = 4,
     .wall_stop = 4,
     .try_shift = -TWO_ROWS,
     .turn_from = DIR_RIGHT,
     .shift_from = 1 - TWO_ROWS,
     .shift_else = -TWO_ROWS},
};

// The row of each direction letter, -1 for the letters that are none: one look-up, as every
// step of every serpent asks it several times.
constexpr std::array<std::int8_t, 256> WAY_OF_LETTER = [] {
  std::array<std::int8_t, 256> rows{};
  rows.fill(-1);
  for (int i = 0; i < 4; ++i) rows[WAYS[i].dir] = std::int8_t(i);
  return rows;
}();

constexpr int way_index(std::uint8_t dir) { return WAY_OF_LETTER[dir]; }

// How far `offset` lies past `mark` in the way's direction (negative: short of it).
constexpr int past(const Way& w, int offset, int mark) { return w.forward * (offset - mark); }

// The moves are made for one row of the table at a time: a head steps several thousand
// times a second of play, and with the row known when compiling, its fields are constants.
template <WayName W>
void step(Game& g) {
  constexpr const Way& w = WAYS[W];
  WorkingCopy& c = g.cur;
  if (past(w, c.*w.along, w.leave_at) >= 0) {
    c.*w.cell = std::int16_t(c.*w.cell + w.forward);
    enter_cell(g, g.state.current_serpent);
  }
  c.*w.along = std::int16_t((c.*w.along + w.advance) % w.cell_size);
  if (w.horizontal && (c.cur_x & 2) == w.new_byte_phase)
    c.cur_screen = std::int16_t(c.cur_screen + w.forward);
}

template <WayName W>
void try_step(Game& g) {
  constexpr const Way& w = WAYS[W];
  WorkingCopy& c = g.cur;
  if (c.*w.wall == 0 || past(w, c.*w.along, w.wall_stop) < 0) {
    c.cur_screen = std::int16_t(c.cur_screen + w.try_shift);
    step<W>(g);
  } else {
    g.state.step_made = 0;
  }
}

// The anchor correction moves it to what the new direction's sprite needs, before the first
// step in that direction.
template <WayName W>
int turn_to(Game& g) {
  constexpr const Way& w = WAYS[W];
  WorkingCopy& c = g.cur;
  if (c.*w.wall != 0) return 0;
  c.cur_screen =
      std::int16_t(c.cur_screen + (c.cur_dir == w.turn_from ? w.shift_from : w.shift_else));
  c.cur_dir = w.dir;
  step<W>(g);
  c.cur_turned = 1;
  return 1;
}

// The moves of each row, for a direction known only when playing.
struct Moves {
  void (*step)(Game&);
  void (*try_step)(Game&);
  int (*turn_to)(Game&);
};
constexpr Moves MOVES[4] = {
    {step<LEFT>, try_step<LEFT>, turn_to<LEFT>},
    {step<RIGHT>, try_step<RIGHT>, turn_to<RIGHT>},
    {step<DOWN>, try_step<DOWN>, turn_to<DOWN>},
    {step<UP>, try_step<UP>, turn_to<UP>},
};

// A turn into `want` when it is a direction on the given axis.
int turn_on_axis(Game& g, std::uint8_t want, bool horizontal) {
  const int i = way_index(want);
  return i >= 0 && WAYS[i].horizontal == horizontal ? MOVES[i].turn_to(g) : 0;
}

}  // namespace

void step_left(Game& g) { step<LEFT>(g); }
void step_right(Game& g) { step<RIGHT>(g); }
void step_down(Game& g) { step<DOWN>(g); }
void step_up(Game& g) { step<UP>(g); }

void try_left(Game& g) { try_step<LEFT>(g); }
void try_right(Game& g) { try_step<RIGHT>(g); }
void try_down(Game& g) { try_step<DOWN>(g); }
void try_up(Game& g) { try_step<UP>(g); }

void try_move(Game& g, std::uint8_t direction) {
  const int i = way_index(direction);
  if (i >= 0) MOVES[i].try_step(g);
}

int turn_to_horizontal(Game& g, std::uint8_t want) { return turn_on_axis(g, want, true); }
int turn_to_vertical(Game& g, std::uint8_t want) { return turn_on_axis(g, want, false); }

bool is_direction(std::uint8_t dir) { return way_index(dir) >= 0; }

std::uint8_t reverse_of(std::uint8_t dir) {
  const int i = way_index(dir);
  return i >= 0 ? WAYS[i].reverse : dir;
}

bool at_junction(const Game& g) {
  const int i = way_index(g.cur.cur_dir);
  return i >= 0 && g.cur.*WAYS[i].along == WAYS[i].junction;
}

int turn_across(Game& g, std::uint8_t want) {
  const int i = way_index(g.cur.cur_dir);
  return i >= 0 ? turn_on_axis(g, want, !WAYS[i].horizontal) : 0;
}

namespace {

// The player turning back on the spot: a sideways anchor moves one byte on the way it was
// going, a vertical serpent takes its first step the new way at once.
void turn_back(Game& g) {
  WorkingCopy& c = g.cur;
  const Way& w = WAYS[way_index(c.cur_dir)];
  c.cur_dir = w.reverse;
  if (w.horizontal)
    c.cur_screen = std::int16_t(c.cur_screen + w.forward);
  else
    MOVES[way_index(w.reverse)].step(g);
  c.cur_turn_pending = 0;
}

// The player's wanted direction, waiting for the junction point: back at once, across there.
void take_pending_turn(Game& g) {
  WorkingCopy& c = g.cur;
  if (c.cur_want_dir == reverse_of(c.cur_dir)) {
    turn_back(g);
  } else if (!at_junction(g)) {
    try_move(g, c.cur_dir);
  } else {
    c.cur_turn_pending = std::int16_t(1 - turn_across(g, c.cur_want_dir));
    if (c.cur_turn_pending) try_move(g, c.cur_dir);
  }
}

}  // namespace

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
  if (c.cur_turn_pending == 0)
    try_move(g, c.cur_dir);
  else if (is_direction(c.cur_dir))
    take_pending_turn(g);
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
