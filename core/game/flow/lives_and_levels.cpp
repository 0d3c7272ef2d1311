// SPDX-License-Identifier: MIT
// The waiting line of the player's serpents, the entry of a new serpent, the end of a level,
// the loss of a serpent and extra serpents.
#include <algorithm>

#include "core/game/game.h"

// Moves the player's serpents along their waiting line and carries the game past a cleared level,
// a lost serpent or an extra one. The level end and a loss that leaves serpents both finish
// running animations first, fill the line, redraw, and call set_level_parameters last, because it
// reads the lengths and alive flags of the serpents then in play. Walks along the line go through
// walk_queue_stages, which steps whichever serpent set_current_serpent named last, from stage
// `from` down to `to`.
void walk_queue_stages(Game& g, int from, int to, int drawn) {
  GameState& s = g.state;
  SerpentTable& t = g.serpents;
  const int c = s.current_serpent;
  while (from > to) {
    const int n = queue_stage_steps[from - 1];
    const std::uint8_t d = queue_stage_direction[from - 1];
    if (drawn && from == 3) open_bar_slowly(g, player_door_bar);
    for (int step = 0; step < n; ++step) {
      t.serpent_want_dir[c] = d;
      t.serpent_turn_pending[c] = 1;
      s.player_step_count = 7;  // keeps player_step out of its entry phase
      player_step(g);
      s.player_step_count = 0;
      if (drawn) {
        draw_serpent(g, c);
        if (from == 3) draw_closing_bar(g, player_door_bar, step);
        delay(g, 1500);
      }
    }
    // At most one key is taken per stage, and anything but "p" is dropped, so a direction pressed
    // during the walk is lost.
    if (key_waiting(g.m) && read_key(g.m) == 'p') toggle_colour_set(g);
    --from;
  }
  settle_queue_tail(g, drawn);
}

// The step count c picks the phase: up to 12, except 7 to 10, the serpent is forced up, and from
// 16 the gate cell gets its closed code.
void player_entry_step(Game& g) {
  GameState& s = g.state;
  SerpentTable& t = g.serpents;
  const int c = s.player_step_count;
  const int w = entry_steps_by_length[std::size_t(t.serpent_length[0])];
  --s.entry_countdown;
  if (c >= 7 && c <= 10) {
    draw_spare_serpents(g);
  } else if (c <= 12) {
    t.serpent_want_dir[0] = DIR_UP;
    t.serpent_turn_pending[0] = 1;
  } else if (c >= 16) {
    maze_cell(g, 8, 12) = 11;
  }
  if (c > w) {
    maze_cell(g, 8, 12) = 11;  // the serpent got shorter on its way in
  } else if (c <= 9) {
    draw_bar(g, player_gate_bar, c);
  } else if (c >= w - 9) {
    // Runs from 11 at c = w - 9 to 20 at c = w; with w = 24, step 18 gives 14.
    draw_closing_bar(g, player_gate_bar, 20 - (w - c));
  }
}

void level_complete(Game& g) {
  GameState& s = g.state;
  finish_pending_animations(g);
  delay(g, 5000);
  tune_level(g);
  draw_eggs(g);
  // Each cleared level adds one turn to the interval between the enemies' missed turns;
  // serpent_lost sets this back to 0.
  ++s.enemy_skip_bonus;
  walk_home(g, 0);
  draw_serpent(g, 0);
  int bonus = hatch_player_egg(g);
  if (bonus == 0 && g.frog.frog_visible) frog_erase(g);
  bring_in_reserve(g, RESERVE_AFTER_LEVEL, bonus);
  show_serpents_left(g);
  place_reserves(g, 1);

  // Past 127 the byte would read as a negative level and everything derived from it, the maze
  // number included, would go out of range: the level stops at 127.
  if (s.level_number < 127) ++s.level_number;
  // Level 10 gives 16 - 5 = 11; from level 26 on the floor of 3 holds.
  s.pacing_length = std::int16_t(std::max(16 - std::max(s.level() / 2, 0), 3));
  if (s.attract_mode) s.level_number = std::uint8_t(s.level() % 5);
  s.maze_number = std::uint8_t(s.level() % 20);

  redraw_playfield(g, WITH_SERPENTS);
  draw_maze(g);
  draw_spare_serpents(g);
  reset_level_counters(g);
  place_enemies(g);
  set_level_parameters(g);
}

// Level, maze and move_count carry on after a loss; only the timers restart.
void serpent_lost(Game& g) {
  GameState& s = g.state;
  finish_pending_animations(g);
  if (s.attract_mode) forget_player_eggs(g);
  if (g.frog.frog_visible) frog_erase(g);
  draw_spare_serpents(g);
  --s.serpents_left;
  if (s.serpents_left == 0) {
    show_game_over(g);
    return;
  }
  s.enemy_skip_bonus = 0;
  show_serpents_left(g);
  open_gates(g);
  place_reserves(g, 0);
  advance_queue(g);
  bring_in_reserve(g, RESERVE_AFTER_LOSS, 0);
  redraw_playfield(g, WITH_SERPENTS);
  draw_maze(g);
  replace_enemies(g);
  set_level_parameters(g);
}

// Serpent k takes the first waiting place and k + 1 the second. After a level, k = 1 puts serpents
// 1 and 2 in their own places; after a loss, k = 0 puts 0 and 1 there, ready for advance_queue to
// move each one up.
void place_reserves(Game& g, int k) {
  set_current_serpent(g, k);
  if (g.serpents.serpent_alive[1]) {
    place_player_kind(g, k);
    walk_queue_stages(g, 3, 1, WALK_UNSEEN);
  }
  set_current_serpent(g, k + 1);
  if (g.serpents.serpent_alive[2]) {
    place_player_kind(g, k + 1);
    walk_queue_stages(g, 3, 2, WALK_UNSEEN);
  }
}

void advance_queue(Game& g) {
  GameState& s = g.state;
  set_current_serpent(g, 0);
  walk_queue_stages(g, 1, 0, WALK_DRAWN);
  if (s.serpents_left >= 2) {
    set_current_serpent(g, 1);
    walk_queue_stages(g, 2, 1, WALK_DRAWN);
  }
}

void bring_in_reserve(Game& g, int after_bonus, int bonus) {
  GameState& s = g.state;
  if (after_bonus && bonus) {
    // The count must already include the newcomer: 2 gives serpent 1, which walks two stages,
    // while 4 gives 3, which has no place in the line.
    int k = s.serpents_left - 1;
    if (k < 3) {
      set_current_serpent(g, k);
      place_player_kind(g, k);
      walk_queue_stages(g, 3, k, WALK_DRAWN);
    }
  } else if (!after_bonus && s.serpents_left > 2) {
    set_current_serpent(g, 2);
    place_player_kind(g, 2);
    walk_queue_stages(g, 3, 2, WALK_DRAWN);
  }
}

void award_extra_serpent(Game& g) {
  GameState& s = g.state;
  tune_extra_serpent(g);
  const int old = s.serpents_left;
  ++s.serpents_left;
  show_serpents_left(g);
  if (s.serpents_left < 4) {
    // walk_queue_stages leaves player_step_count at 0, so serpent 0's own count is kept across the
    // walk.
    const std::int16_t steps = s.player_step_count;
    set_current_serpent(g, old);
    place_player_kind(g, old);
    walk_queue_stages(g, 3, old, WALK_DRAWN);
    s.player_step_count = steps;
    set_current_serpent(g, 0);
  }
}

void forget_player_eggs(Game& g) {
  for (int e = 0; e <= 2; ++e) g.eggs.egg_present[e] = 0;
}

// Each pass moves every pending animation on one step, and the first idle pass returns. Without
// this, set_level_parameters would zero the counters midway.
void finish_pending_animations(Game& g) {
  SerpentTable& t = g.serpents;
  EggRecords& eggs = g.eggs;
  // Every step counts its animation down, so the passes end; the bound only guards against a
  // counter that some future change forgets to count.
  for (int pass = 0; pass < 10000; ++pass) {
    bool pending = false;
    for (int n = 0; n <= 5; ++n) {
      if (t.serpent_dying[n] != 0) {
        pending = true;
        dying_step(g, n);
      }
      if (t.serpent_drop_count[n] != 0) {
        pending = true;
        fade_drops(g, n);
      }
    }
    if (eggs.player_splat_frames != 0) {
      pending = true;
      egg_splat_step(g, eggs.player_splat_egg);
    }
    if (eggs.enemy_splat_frames != 0) {
      pending = true;
      egg_splat_step(g, eggs.enemy_splat_egg);
    }
    if (g.frog.frog_splat_frames != 0) {
      pending = true;
      frog_splat_step(g);
    }
    if (!pending) return;
  }
}
