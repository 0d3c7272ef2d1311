// SPDX-License-Identifier: MIT
// The scripted walks at the end of a level: the player's serpent crawls home and into its nest
// through the top gate, the hatchling of the player's egg through the side door and down
// through the floor; and the tidy-up of the tail after a walk along the waiting line.
#include "core/game/game.h"

namespace {

// The steering always finds a way to the nest in every maze; this bound only keeps a walk
// that somehow never arrives from holding the game for ever. Most walks take a few hundred
// steps; the longest we have measured, in mazes that trap the steering, about 10 000.
constexpr int MAX_WALK_STEPS = 100000;

void set_walls(Game& g, std::int16_t left, std::int16_t down, std::int16_t right, std::int16_t up) {
  g.cur.cur_wall_left = left;
  g.cur.cur_wall_down = down;
  g.cur.cur_wall_right = right;
  g.cur.cur_wall_up = up;
}

}  // namespace

void walk_home(Game& g, int i) {
  GameState& s = g.state;
  SerpentTable& t = g.serpents;
  draw_spare_serpents(g);
  close_gates(g);
  set_current_serpent(g, i);
  int p = 0;
  int k = 0;
  load_serpent(g, i);
  const std::int16_t tc = i == 0 ? 12 : 9;
  const std::int16_t tr = i == 0 ? 7 : 10;
  const int already_there =
      t.serpent_col[i] == tc && t.serpent_row[i] == tr && g.cur.cur_x == (i == 0 ? 10 : 8) ? 1 : 0;
  prefer_towards(g, i, tc, tr);

  for (int steps = 0; (t.serpent_col[i] != tc || t.serpent_row[i] != tr) && steps < MAX_WALK_STEPS;
       ++steps) {
    load_serpent(g, i);
    // Two rounds of the list find any way there is; a serpent shut in stays where it is.
    for (int tries = 0; tries < 8; ++tries) {
      s.step_made = 1;
      if (k == 4) {
        g.cur.cur_turned = 0;
        k = 0;
      }
      g.cur.cur_want_dir = g.cur.cur_try_dirs[std::size_t(k)];
      ++k;
      steer_step(g);
      if (s.step_made == 1) break;
    }
    store_serpent(g, i);
    draw_eggs(g);
    draw_serpent(g, i);
    if (next_random(g) % 7 != 0) {
      prefer_towards(g, i, tc, tr);
    } else {  // a detour towards a random cell
      std::int16_t row = std::int16_t(next_random(g) % 11 - 2);
      std::int16_t column = std::int16_t(next_random(g) % 13 - 2);
      prefer_towards(g, i, column, row);
    }
    k = 0;
    frog_tick(g);
    frog_caught(g, i, CATCHER_KEEPS_LENGTH);
    walk_eat_eggs(g);
    if (frog_in_player_nest(g) == 1 && i != 0) draw_serpent(g, 0);
    ++s.move_count;
    walk_splat_step(g);
    p += 2;
    delay(g, max_of(std::int16_t(700 - p), 1));
  }

  load_serpent(g, i);
  if (g.eggs.egg_present[0] == 0 && g.frog.frog_visible) {
    frog_erase(g);
    frog_mend_wall(g);
    frog_reset(g);
    draw_serpent(g, 0);
  }
  draw_spare_serpents(g);
  if (i == 0)
    player_into_nest(g, already_there);
  else
    hatchling_into_nest(g, already_there);
}

void player_into_nest(Game& g, int already_there) {
  GameState& s = g.state;
  SerpentTable& t = g.serpents;
  const int c = s.current_serpent;
  g.eggs.plain_tail[c] = 1;
  walk_eat_eggs(g);
  walk_splat_step(g);
  const int n = entry_steps_by_length[std::size_t(t.serpent_length[c])];
  set_walls(g, 1, 0, 1, 1);
  s.player_step_count = 0;
  const int turn = (g.cur.cur_dir == DIR_DOWN ? 14 : 17) - (already_there ? 8 : 0);
  g.cur.cur_want_dir = DIR_DOWN;
  g.cur.cur_turned = 0;
  while (s.player_step_count <= n) {
    const int step = s.player_step_count;
    if (step <= 9) {
      draw_bar(g, player_gate_bar, step);
      step_until_moved(g);
    } else if (step >= n - 9) {
      draw_closing_bar(g, player_gate_bar, 20 - (n - step));
    } else if (step == turn) {
      g.cur.cur_dir = DIR_UP;
      g.cur.cur_want_dir = DIR_UP;
      step_up(g);
    } else if (step < turn + 4) {
      step_until_moved(g);
    }
    if (step <= n - 2) {
      store_serpent(g, c);
      draw_serpent(g, c);
    }
    if (g.frog.frog_in_maze) {
      close_gates(g);
      frog_tick(g);
      frog_caught(g, 0, CATCHER_KEEPS_LENGTH);
    }
    draw_spare_serpents(g);
    ++s.player_step_count;
    walk_eat_eggs(g);
    walk_splat_step(g);
    draw_eggs(g);
    delay(g, 650);
  }
  draw_serpent(g, 0);
  // Ready for the next level: in the gate cell, facing up.
  t.serpent_dir[0] = DIR_UP;
  t.ring_dir[0][0] = DIR_UP;
  g.cur.cur_col = 12;
  g.cur.cur_row = 8;
  place_in_cell(g, 4);
}

void hatchling_into_nest(Game& g, int already_there) {
  GameState& s = g.state;
  SerpentTable& t = g.serpents;
  const int c = s.current_serpent;
  std::int16_t& step = s.player_step_count;
  auto advance = [&](int pause) {
    store_serpent(g, c);
    draw_serpent(g, c);
    ++step;
    delay(g, std::int16_t(pause));
  };

  step = 0;
  walk_eat_eggs(g);
  walk_splat_step(g);
  draw_spare_serpents(g);
  set_walls(g, 1, 1, 0, 1);
  const int turn = (g.cur.cur_dir == DIR_DOWN ? 24 : 26) - (already_there ? 4 : 0);
  g.cur.cur_want_dir = DIR_RIGHT;
  while (step <= 9) {  // the side door opens while the serpent waits
    draw_side_door(g, step);
    delay(g, 650);
    ++step;
  }
  while (step < turn) {  // through the door to the middle of the nest's corner cell
    step_until_moved(g);
    store_serpent(g, c);
    draw_serpent(g, c);
    ++step;
    draw_eggs(g);
    delay(g, 650);
    walk_eat_eggs(g);
    walk_splat_step(g);
  }
  while (step < turn + 3) advance(650);
  const int end = turn + 11;
  while (step <= end) {  // the door closes behind it
    int frame = 20 - (end - step);
    if (step >= end - 9 && frame <= 19) draw_side_door(g, frame);
    advance(650);
  }

  const int n = entry_steps_by_length[std::size_t(t.serpent_length[c])];
  set_walls(g, 1, 0, 1, 1);
  step = 0;
  g.cur.cur_want_dir = DIR_DOWN;
  open_bar_slowly(g, player_door_bar);
  while (step <= 3) {
    step_until_moved(g);
    advance(650);
  }
  while (step <= 7) advance(650);
  blit_copy(g.m, BLANK_10x3, std::uint16_t(t.ring_screen[c][std::size_t(tail_entry(g, c))]));
  while (step <= n) {
    if (step >= n - 9) draw_closing_bar(g, player_door_bar, 20 - (n - step));
    ++step;
    delay(g, 300);
  }
}

void walk_eat_eggs(Game& g) {
  // Eggs met on a walk are eaten and scored, but never make the serpent grow.
  g.state.egg_growth_enabled = 0;
  eat_eggs(g);
  g.state.egg_growth_enabled = 1;
}

void walk_splat_step(Game& g) {
  if (g.frog.frog_splat_frames != 0) frog_splat_step(g);
  if (g.eggs.player_splat_frames != 0)
    egg_splat_step(g, g.eggs.player_splat_egg);
  else if (g.eggs.enemy_splat_frames != 0)
    egg_splat_step(g, g.eggs.enemy_splat_egg);
}

void settle_queue_tail(Game& g, int drawn) {
  SerpentTable& t = g.serpents;
  const int c = g.state.current_serpent;
  const std::size_t tail = std::size_t((t.serpent_head[c] + 20) % RING_SIZE);
  for (int j = 1; j <= 4; ++j) {
    const std::size_t from = (tail + std::size_t(j)) % RING_SIZE;
    t.ring_screen[c][tail] = t.ring_screen[c][from];
    t.ring_dir[c][tail] = t.ring_dir[c][from];
    t.ring_x[c][tail] = t.ring_x[c][from];
    if (drawn) {
      draw_serpent(g, c);
      delay(g, 2500);
    }
  }
}
