// SPDX-License-Identifier: MIT
// Putting serpents into the table: below the two nests, back below the enemy nest after a
// lost serpent, and in the cell of a hatching egg. A placed serpent's body lies folded at or
// just behind its head and unfolds as the head moves on.
#include "core/game/game.h"

namespace {

// One step of the hatch sound, if any is still to play.
void hatch_sound_step(Game& g) {
  if (g.state.hatch_sound_counter == 0) return;
  sound_hatch(g, g.state.hatch_sound_counter);
  --g.state.hatch_sound_counter;
}

constexpr std::size_t wrap(int index) { return std::size_t((index + RING_SIZE) % RING_SIZE); }

}  // namespace

void set_entrance_walls(Game& g, int c) {
  SerpentTable& t = g.serpents;
  auto i = std::size_t(c);
  t.serpent_cell_type[i] = 14;
  t.serpent_wall_right[i] = 1;
  t.serpent_wall_down[i] = 1;
  t.serpent_wall_left[i] = 1;
  t.serpent_wall_up[i] = 0;
}

void fill_ring_stacked(Game& g, int s) {
  SerpentTable& t = g.serpents;
  auto i = std::size_t(s);
  int head = t.serpent_head[i];
  std::int16_t cell = t.ring_cell[i][wrap(head)];
  for (int e = head; e >= 0; --e) {
    t.ring_dir[i][wrap(e)] = t.serpent_dir[i];
    t.ring_screen[i][wrap(e)] = t.serpent_screen[i];
    t.ring_cell[i][wrap(e)] = cell;
    hatch_sound_step(g);
  }
}

void fill_ring_entry(Game& g, int s) {
  SerpentTable& t = g.serpents;
  auto i = std::size_t(s);
  int head = t.serpent_head[i];
  std::uint8_t dir = t.ring_dir[i][0];
  if (!is_player_kind(s)) {
    for (int e = head; e >= 0; --e) {
      t.ring_screen[i][wrap(e)] = t.serpent_screen[i];
      t.ring_dir[i][wrap(e)] = dir;
    }
    return;
  }
  // Head and the first steps behind it, two pixel rows lower each; everything older lies
  // under segment 1.
  for (int k = 0; k < SEGMENT_STEPS; ++k) {
    t.ring_screen[i][wrap(head - k)] = std::int16_t(t.serpent_screen[i] + TWO_ROWS * k);
    t.ring_dir[i][wrap(head - k)] = dir;
    hatch_sound_step(g);
  }
  for (int k = SEGMENT_STEPS; k <= head; ++k) {
    t.ring_screen[i][wrap(head - k)] = std::int16_t(t.serpent_screen[i] + 4 * TWO_ROWS);
    t.ring_dir[i][wrap(head - k)] = dir;
  }
}

void place_at_entrance(Game& g, int c) {
  SerpentTable& t = g.serpents;
  auto i = std::size_t(c);
  t.ring_cell[i].fill(std::int16_t(NO_CELL_BASE + c));
  t.serpent_x[i] = 8;
  t.serpent_y[i] = -2;
  t.serpent_col[i] = g.cur.cur_col;
  t.serpent_row[i] = g.cur.cur_row;
  t.serpent_alive[i] = 1;
  t.serpent_screen[i] =
      anchor_of(t.serpent_row[i], t.serpent_col[i], t.serpent_x[i], t.serpent_y[i]);
  t.serpent_head[i] = std::int16_t(4 * (t.serpent_length[i] - 1));
  fill_ring_stacked(g, c);
  set_entrance_walls(g, c);
}

void place_player_kind(Game& g, int n) {
  SerpentTable& t = g.serpents;
  auto i = std::size_t(n);
  t.serpent_length[i] = 3;
  t.serpent_dir[i] = DIR_UP;
  t.ring_dir[i][0] = DIR_UP;
  g.cur.cur_col = 10;
  g.cur.cur_row = 11;
  // The caller has made n the current serpent.
  place_at_entrance(g, g.state.current_serpent);
}

void place_in_cell(Game& g, std::int16_t y) {
  SerpentTable& t = g.serpents;
  int c = g.state.current_serpent;
  auto i = std::size_t(c);
  t.ring_cell[i].fill(std::int16_t(NO_CELL_BASE + c));
  t.serpent_x[i] = 8;
  t.serpent_y[i] = y;
  t.serpent_col[i] = g.cur.cur_col;
  t.serpent_row[i] = g.cur.cur_row;
  t.serpent_alive[i] = 1;
  // An enemy's unhatched egg does not survive its layer being put back.
  if (c > 2) g.eggs.egg_present[i] = 0;
  t.serpent_screen[i] =
      anchor_of(t.serpent_row[i], t.serpent_col[i], t.serpent_x[i], t.serpent_y[i]);
  t.serpent_head[i] = std::int16_t(4 * (t.serpent_length[i] - 1));
  fill_ring_entry(g, c);
  set_entrance_walls(g, c);
}

void place_enemies(Game& g) {
  SerpentTable& t = g.serpents;
  std::int16_t length = g.state.level_number != 0 ? 7 : 5;
  g.state.live_enemy_count = 3;
  g.cur.cur_col = 0;
  g.cur.cur_row = 11;
  for (int s = 3; s <= 5; ++s) {
    auto i = std::size_t(s);
    set_current_serpent(g, s);
    t.serpent_length[i] = length;
    t.serpent_dir[i] = DIR_UP;
    t.ring_dir[i][0] = DIR_UP;
    place_in_cell(g, 0);
  }
}

void replace_enemies(Game& g) {
  SerpentTable& t = g.serpents;
  for (int s = 3; s <= 5; ++s) {
    auto i = std::size_t(s);
    if (!t.serpent_alive[i]) continue;
    set_current_serpent(g, s);
    t.ring_dir[i][0] = DIR_UP;
    t.serpent_dir[i] = DIR_UP;
    g.cur.cur_col = 0;
    g.cur.cur_row = 11;
    place_in_cell(g, 0);
  }
}

void hatch_egg(Game& g, int e, int s, std::int16_t x, std::int16_t y) {
  SerpentTable& t = g.serpents;
  auto i = std::size_t(s);
  auto egg = std::size_t(e);
  g.state.hatch_sound_counter = 4;
  blit_copy(g.m, BLANK_10x3, std::uint16_t(g.eggs.egg_screen[egg]));
  g.eggs.egg_present[egg] = 0;
  t.serpent_length[i] = 2;

  std::int16_t code = g.eggs.egg_cell[egg];
  g.cur.cur_col = std::int16_t(cell_code_column(code));
  g.cur.cur_row = std::int16_t(cell_code_row(code));
  t.serpent_col[i] = g.cur.cur_col;
  t.serpent_row[i] = g.cur.cur_row;
  enter_cell(g, s);

  std::uint8_t dir = !g.cur.cur_wall_right  ? DIR_RIGHT
                     : !g.cur.cur_wall_down ? DIR_DOWN
                     : !g.cur.cur_wall_up   ? DIR_UP
                                            : DIR_LEFT;
  t.serpent_dir[i] = dir;
  t.ring_dir[i][0] = dir;

  t.serpent_x[i] = x;
  t.serpent_y[i] = y;
  int anchor = anchor_of(t.serpent_row[i], t.serpent_col[i], x, y);
  if (dir == DIR_RIGHT) anchor -= 1;
  if (dir == DIR_DOWN) anchor -= TWO_ROWS;
  t.serpent_screen[i] = std::int16_t(anchor);

  // The folded body lies at the head: its offsets, in the egg's cell, so that drawing, bites
  // and laying read a body that is where the hatchling is, not the number's previous use.
  t.serpent_head[i] = 4;
  for (std::size_t k = 0; k <= 4; ++k) {
    t.ring_x[i][k] = x;
    t.ring_y[i][k] = y;
  }
  t.ring_cell[i][4] = code;
  fill_ring_stacked(g, s);
}

void hatch_enemy_egg(Game& g, int e) {
  SerpentTable& t = g.serpents;
  int s = 3;
  while (s <= 5 && t.serpent_alive[std::size_t(s)]) ++s;
  // With three enemies alive there is no number to hatch into: the egg waits.
  if (s > 5) return;
  ++g.state.live_enemy_count;
  t.serpent_alive[std::size_t(s)] = 1;
  hatch_egg(g, e, s, 8, 4);
}

int hatch_player_egg(Game& g) {
  if (!g.eggs.egg_present[0]) return 0;
  set_current_serpent(g, 6);
  hatch_egg(g, 0, 6, 8, 4);
  walk_home(g, 6);
  ++g.state.serpents_left;
  return 1;
}
