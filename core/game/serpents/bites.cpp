// SPDX-License-Identifier: MIT
// Bites between the player's serpent and an enemy, lost segments, and the slow death of a
// serpent that turns into splats one segment at a time.
#include <cstdlib>

#include "core/game/game.h"

namespace {

// Score unit of the level: rises by one every second level.
int level_factor(const Game& g) { return g.state.level() / 2 + 1; }

// Points are passed on as a 16-bit word. A head-on win at a high level can be worth more than
// a word holds; it is then added in parts so that the score never runs backwards.
void add_points(Game& g, int points) {
  constexpr int PART = 30000;
  while (points > 32767) {
    add_score(g, PART);
    points -= PART;
  }
  add_score(g, std::int16_t(points));
}

// Cell codes of 99 and below are steps not yet taken inside the maze: they match nothing.
bool same_cell(int a, int b) { return a == b && a > 99; }

bool near(int a, int b) { return std::abs(a - b) <= 8; }

// Whether the enemy's head, moving in its direction, points at the player's head.
bool heading_towards(std::uint8_t enemy_dir, int px, int py, int ex, int ey) {
  switch (enemy_dir) {
    case DIR_LEFT: return px <= ex;
    case DIR_DOWN: return py >= ey;
    case DIR_RIGHT: return px >= ex;
    default: return py <= ey;
  }
}

// Whether a segment of serpent s behind its head (k = 1 .. length - 1) lies in `cell` within
// 8 pixels of (x, y) both ways.
bool segment_at(const SerpentTable& t, int s, int cell, int x, int y) {
  if (cell <= 99) return false;  // matches nothing
  const auto& cells = t.ring_cell[std::size_t(s)];
  int i = t.serpent_head[std::size_t(s)];
  for (int k = 1; k < t.serpent_length[std::size_t(s)]; ++k) {
    i = ring_behind(i);
    if (cells[std::size_t(i)] == cell && near(x, t.ring_x[std::size_t(s)][std::size_t(i)]) &&
        near(y, t.ring_y[std::size_t(s)][std::size_t(i)]))
      return true;
  }
  return false;
}

void play_death_step(Game& g, int s, int counter) {
  if (s == 0)
    sound_player_death(g, counter);
  else
    sound_enemy_death(g, counter);
}

}  // namespace

void check_bites(Game& g, int e) {
  SerpentTable& t = g.serpents;
  if (t.serpent_dying[0] != 0 || t.serpent_dying[e] != 0 || t.serpent_alive[0] == 0) return;

  const int px = t.serpent_x[0], py = t.serpent_y[0];
  const int pc = t.ring_cell[0][t.serpent_head[0]];
  const int ex = t.serpent_x[e], ey = t.serpent_y[e];
  const int ec = t.ring_cell[e][t.serpent_head[e]];
  const int f = level_factor(g);

  if (same_cell(ec, pc) && near(px, ex) && near(py, ey) && t.serpent_dir[e] != t.serpent_dir[0] &&
      heading_towards(t.serpent_dir[e], px, py, ex, ey)) {
    int loser;
    if (t.serpent_length[0] > t.serpent_length[e]) {
      add_points(g, f * 200 * t.serpent_length[e]);
      // Beaten on its way out: the nest's bars were still open behind it.
      auto out_by =
          std::int16_t(t.release_tick[e] + release_gap_by_length[t.serpent_length[e]] + 60);
      if (out_by > g.state.enemy_clock) {
        draw_closing_bar(g, enemy_gate_bar, 19);
        draw_closing_bar(g, enemy_door_bar, 19);
      }
      if (t.serpent_length[0] < MAX_LENGTH) grow_serpent(g, 0);
      loser = e;
    } else {
      auto in_by =
          std::int16_t(t.release_tick[0] + 60 + entry_steps_by_length[t.serpent_length[0]]);
      if (in_by > g.state.player_step_count) draw_closing_bar(g, player_gate_bar, 19);
      loser = 0;
    }
    start_dying(g, loser, 1);
    return;
  }

  if (segment_at(t, e, pc, px, py)) {  // the player bites the enemy's body
    add_points(g, f * 100);
    lose_segment(g, e);
  } else if (segment_at(t, 0, ec, ex, ey)) {  // the enemy bites the player's
    lose_segment(g, 0);
  }
}

void lose_segment(Game& g, int s) {
  SerpentTable& t = g.serpents;
  if (t.serpent_length[s] == 2) {
    start_dying(g, s, 0);
    if (s != 0) add_points(g, level_factor(g) * 100);
    return;
  }
  cancel_laying(g, s);
  drop_segment(g, s, t.serpent_length[s] - 1);
}

void start_dying(Game& g, int s, int m) {
  SerpentTable& t = g.serpents;
  t.serpent_death_count[s] = s == 0 ? 8 : 6;
  t.serpent_length_at_death[s] = std::uint8_t(t.serpent_length[s]);
  t.serpent_dying[s] = std::int16_t(m + 1);
  cancel_laying(g, s);
}

void dying_step(Game& g, int s) {
  SerpentTable& t = g.serpents;
  if (t.serpent_drop_count[s] > 0) {
    fade_drops(g, s);
    if (t.serpent_death_count[s] > 0) {
      play_death_step(g, s, t.serpent_death_count[s]);
      --t.serpent_death_count[s];
    }
    return;
  }
  if (t.serpent_length[s] > 0) {
    // Lost head-on: from the head back; otherwise from the tail forward.
    int k = t.serpent_dying[s] == 2 ? t.serpent_length_at_death[s] - t.serpent_length[s]
                                    : t.serpent_length[s] - 1;
    drop_segment(g, s, k);
    return;
  }
  t.serpent_dying[s] = 0;
  t.serpent_alive[s] = 0;
  if (s != 0) --g.state.live_enemy_count;
  while (t.serpent_death_count[s] > 0) {
    play_death_step(g, s, t.serpent_death_count[s]);
    --t.serpent_death_count[s];
  }
  if (s == 0) delay(g, 5000);
}

void fade_drops(Game& g, int s) {
  SerpentTable& t = g.serpents;
  for (int k = 0; k < MAX_LENGTH; ++k) {
    if (t.drop_active[s][k] == 0) continue;
    int f = 6 - t.drop_timer[s][k];
    if (g.eggs.egg_laying[s] == 0) {
      // Only 0..2 count as the player's side here, so the hatchling sounds like an enemy.
      if (s < 3)
        sound_player_segment_fade(g, f);
      else
        sound_enemy_segment_fade(g, f);
    }
    blit_copy(g.m, splat_frames[f], std::uint16_t(t.drop_screen[s][k]));
    draw_eggs(g);  // an egg under the splat shows through again
    if (f == 5) {
      --t.serpent_drop_count[s];
      t.drop_active[s][k] = 0;
    } else {
      --t.drop_timer[s][k];
    }
  }
  redraw_serpents(g, REDRAW_ALL_BUT, s);
  if (t.serpent_drop_count[s] == 0) g.eggs.egg_laying[s] = 0;
}
