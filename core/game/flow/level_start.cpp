// SPDX-License-Identifier: MIT
// Preparing play: a new game or demonstration, the timers of each level, and the counters
// that run through a whole level.
#include <algorithm>

#include "core/game/game.h"

void start_game(Game& g) {
  GameState& s = g.state;
  s.game_ended = 0;
  s.player_pressed_key = 0;
  s.entry_countdown = 0;
  s.enemy_skip_bonus = 0;
  s.score_units = 0;
  if (s.attract_mode == 0) {
    ++g.player_games;
    s.maze_number = 0;
    s.level_number = 0;
  } else {
    s.maze_number = std::uint8_t((s.maze_number + 1) % 5);
    // Every demonstration raises the level; a long run of them would pass 127, where the byte
    // reads as negative and the level's quantities stop making sense, so it starts over at 0.
    s.level_number = std::uint8_t((s.level_number + 1) % 128);
  }
  for (int n = 0; n < SERPENT_COUNT; ++n) {
    g.eggs.plain_tail[n] = 1;
    g.eggs.egg_present[n] = 0;
  }
  g.eggs.enemy_splat_egg = 0xE7;
  s.serpents_left = 3;
  tune_game_start(g);

  if (s.first_start == 1) {
    seed_random(s.random_seed, read_clock_ticks(g.m));
    s.pacing_length = 16;
    init_video(g.m);
    s.colour_set_flag = 0;
    toggle_colour_set(g);
    for (HighScoreEntry& e : g.scores.high_scores) e.hs_initials = {0, 0, 0, 0};
    init_high_scores(g);
    restore_high_scores(g);
    draw_playfield_frame(g.m);
  } else {
    redraw_playfield(g, WITHOUT_SERPENTS);
  }
  s.score_units = 0;
  s.score_ten_thousands = 0;
  if (s.attract_mode == 0) {
    show_level_label(g);
    show_score_label(g);
    show_serpents_label(g);
  }
  s.first_start = 0;

  close_gates(g);
  draw_maze(g);
  open_gates(g);
  place_enemies(g);
  for (int c = 0; c <= 2; ++c) {
    set_current_serpent(g, c);
    place_player_kind(g, c);
  }
  walk_in_serpents(g);
  set_level_parameters(g);
  reset_level_counters(g);
}

void set_level_parameters(Game& g) {
  GameState& s = g.state;
  SerpentTable& t = g.serpents;
  const int L = s.level();

  t.release_tick[0] = entry_steps_by_length[std::size_t(t.serpent_length[0])];
  s.gate_bars_pending = 0;
  std::int16_t gap = 0;
  bool first = true;
  for (int i = 3; i <= 5; ++i) {
    if (t.serpent_alive[i]) {
      t.release_tick[i] = first ? std::int16_t(10) : std::int16_t(t.release_tick[i - 1] + gap);
      first = false;
      gap = release_gap_by_length[std::size_t(t.serpent_length[i])];
    } else {
      t.release_tick[i] = t.release_tick[i - 1];
    }
  }
  s.all_released_tick = std::int16_t(t.release_tick[5] + gap);
  s.gate_tick = max_of(s.all_released_tick, t.release_tick[0]);
  s.egg_countdown = std::uint8_t(70 * L + s.all_released_tick);
  s.player_egg_countdown = std::uint8_t(max_of(s.all_released_tick, std::int16_t(1400 - 60 * L)));

  g.eggs.enemy_egg_busy = 0;
  g.eggs.player_egg_busy = 0;
  s.enemy_clock = 0;
  s.player_step_count = 0;
  t.serpent_want_dir[0] = DIR_UP;
  t.serpent_turn_pending[0] = 1;
  s.enemy_skip_countdown = std::int16_t(std::max(L / 2, 0) + 4 + s.enemy_skip_bonus);
  for (int n = 0; n < SERPENT_COUNT; ++n) {
    g.eggs.plain_tail[n] = 1;
    t.serpent_drop_count[n] = 0;
    t.serpent_dying[n] = 0;
    t.drop_active[n].fill(0);
  }
  g.frog.frog_splat_frames = 0;
  g.eggs.player_splat_frames = 0;
  g.eggs.enemy_splat_frames = 0;
  s.entry_countdown = t.release_tick[0];
  s.release_countdown = s.all_released_tick;
  open_gates(g);
  frog_level_start(g);
  while (key_waiting(g.m)) read_key(g.m);
  show_serpents_left(g);
}

void reset_level_counters(Game& g) {
  GameState& s = g.state;
  show_level(g);
  s.player_step_count = 0;
  s.enemy_clock = 0;
  s.move_count = 0;
  s.egg_growth_enabled = 1;
}

void walk_in_serpents(Game& g) {
  // Serpent 0 walks all three stages to the maze entrance, 1 two to the first waiting place,
  // 2 one to the second.
  for (int c = 0; c <= 2; ++c) {
    set_current_serpent(g, c);
    walk_queue_stages(g, 3, c, WALK_DRAWN);
  }
}
