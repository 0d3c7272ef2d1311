// SPDX-License-Identifier: MIT
// Serpents that steer themselves: a preference list of the four directions ranked towards a
// target cell, taken in order at each junction point. They never reverse.
#include <algorithm>

#include "core/game/game.h"

namespace {

// How far along one axis the target lies, and the two directions of that axis: towards it
// (`plus` when it lies ahead, else `minus`) and away.
struct Axis {
  int distance;
  std::uint8_t towards, away;
};

Axis axis_towards(int from, int to, std::uint8_t plus, std::uint8_t minus) {
  if (to > from) return {to - from, plus, minus};
  return {from - to, minus, plus};
}

}  // namespace

void make_preferences(Game& g, std::int16_t column, std::int16_t target_column, std::int16_t row,
                      std::int16_t target_row) {
  const Axis h = axis_towards(column, target_column, DIR_RIGHT, DIR_LEFT);
  const Axis v = axis_towards(row, target_row, DIR_DOWN, DIR_UP);
  auto& d = g.cur.cur_try_dirs;
  if (h.distance > v.distance)
    d = {h.towards, v.towards, v.away, h.away};
  else
    d = {v.towards, h.towards, h.away, v.away};
}

void prefer_towards(Game& g, int i, std::int16_t target_column, std::int16_t target_row) {
  make_preferences(g, g.serpents.serpent_col[std::size_t(i)], target_column,
                   g.serpents.serpent_row[std::size_t(i)], target_row);
}

namespace {

// The straight step of steer_step; one that moves ends the turn just made.
void straight(Game& g) {
  try_move(g, g.cur.cur_dir);
  if (g.state.step_made) g.cur.cur_turned = 0;
}

}  // namespace

void steer_step(Game& g) {
  WorkingCopy& c = g.cur;
  const std::uint8_t want = c.cur_want_dir;
  if (!is_direction(c.cur_dir)) return;
  if (!at_junction(g) || want == c.cur_dir)
    straight(g);
  else if (want == reverse_of(c.cur_dir))
    g.state.step_made = 0;
  else if (c.cur_turned || !turn_across(g, want))
    straight(g);
}

// A refused steer_step changes nothing, so trying the same way again can only succeed once the
// turn just made no longer holds the serpent back; a serpent that still cannot move stays put.
void step_until_moved(Game& g) {
  g.state.step_made = 1;
  steer_step(g);
  if (g.state.step_made == 1 || !g.cur.cur_turned) return;
  g.cur.cur_turned = 0;
  g.state.step_made = 1;
  steer_step(g);
}

void enemy_step(Game& g, int i) {
  const SerpentTable& t = g.serpents;
  auto n = std::size_t(i);
  std::int16_t target_col, target_row;
  if (g.state.level() < 10 || t.serpent_length[n] > t.serpent_length[0]) {
    target_col = t.serpent_col[0];
    target_row = t.serpent_row[0];
  } else {
    target_col = std::int16_t(g.frog.frog_col - 1);
    target_row = std::int16_t(g.frog.frog_row - 1);
  }
  make_preferences(g, t.serpent_col[n], target_col, t.serpent_row[n], target_row);
  load_serpent(g, i);

  int r = next_random(g) % 140;
  int k = std::min(g.state.level(), 20) * 4 >= r ? 0 : r % 4;
  // Going round the list again with the turn flag cleared always finds a way where the maze
  // has no dead end; a serpent shut in on every side gives up after that round and stays put.
  int rounds_cleared = 0;
  for (;;) {
    g.cur.cur_want_dir = g.cur.cur_try_dirs[std::size_t(k)];
    ++k;
    g.state.step_made = 1;
    steer_step(g);
    if (g.state.step_made == 1) break;
    if (k == 4) {
      if (rounds_cleared == 1) {
        draw_serpent(g, i);
        return;
      }
      g.cur.cur_turned = 0;
      k = 0;
      rounds_cleared = 1;
    }
  }
  store_serpent(g, i);
  draw_serpent(g, i);
}

std::int16_t enemy_rest_interval(Game& g) {
  return std::int16_t(std::max(g.state.level() / 2, 0) + 4);
}
