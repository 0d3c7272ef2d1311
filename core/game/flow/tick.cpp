// SPDX-License-Identifier: MIT
// One tick of game time: the player's side, the enemies' turn, eggs and frog, one key, and
// the tail that every tick ends with.
#include "core/game/game.h"

namespace {

void enemies_turn(Game& g) {
  GameState& s = g.state;
  SerpentTable& t = g.serpents;
  --s.enemy_skip_countdown;
  if (s.enemy_skip_countdown == 0) {
    s.enemy_skip_countdown = std::int16_t(enemy_rest_interval(g) + s.enemy_skip_bonus);
    return;  // the enemies miss this turn
  }
  if (t.serpent_dying[0] != 0) return;
  for (int c = 3; c <= 5; ++c) {
    set_current_serpent(g, c);
    enemy_egg_cycle(g, c);  // a dead enemy's egg may still hatch
    if (t.serpent_alive[c]) {
      if (t.serpent_dying[c]) {
        dying_step(g, c);
      } else {
        if (s.release_countdown != 0) animate_enemy_entry_bars(g, s.enemy_clock);
        if (s.enemy_clock > t.release_tick[c]) {
          enemy_step(g, c);
          check_bites(g, c);
        }
        eat_eggs(g);
        if (s.enemy_clock > g.frog.frog_wake_tick) frog_caught(g, c, CATCHER_GROWS);
      }
    }
    if (t.serpent_drop_count[c] != 0) fade_drops(g, c);
  }
  ++s.enemy_clock;
  if (s.release_countdown != 0) --s.release_countdown;
}

void demonstration_keys(Game& g) {
  GameState& s = g.state;
  if (!key_waiting(g.m)) {
    pilot_step(g);
    return;
  }
  s.game_ended = 1;
  std::uint8_t k = read_key(g.m);
  g.serpents.serpent_want_dir[0] = k;
  if (k == 'h')
    show_high_scores(g);
  else
    s.attract_interrupted = 1;
}

// "-" stops where one more step would wrap delay_adjust round to a negative value, which
// would make the slowest game suddenly the fastest.
constexpr std::int16_t SLOWEST_ADJUST = 32767 / 500 * 500;

void key_commands(Game& g) {
  GameState& s = g.state;
  SerpentTable& t = g.serpents;
  if (!key_waiting(g.m)) return;
  std::uint8_t k = read_key(g.m);
  while (k == 27) k = read_key(g.m);  // ESC pauses until the next key, which is then taken
  t.serpent_want_dir[0] = k;
  t.serpent_turn_pending[0] = 1;
  s.player_pressed_key = 1;
  switch (k) {
    case 'h':
      show_high_scores(g);
      redraw_playfield(g, WITHOUT_SERPENTS);
      draw_maze(g);
      draw_spare_serpents(g);
      t.serpent_turn_pending[0] = 0;
      break;
    case 's':
      s.sound_on = std::int16_t(1 - s.sound_on);
      t.serpent_turn_pending[0] = 0;
      break;
    case '-':
      if (s.delay_adjust <= SLOWEST_ADJUST - 500)
        s.delay_adjust = std::int16_t(s.delay_adjust + 500);
      t.serpent_turn_pending[0] = 0;
      break;
    case '+':
      if (s.delay_adjust != 0) {
        s.delay_adjust = std::int16_t(s.delay_adjust - 500);
        t.serpent_turn_pending[0] = 0;
      }
      break;
    case 'p':
      toggle_colour_set(g);
      t.serpent_turn_pending[0] = 0;
      break;
    default:  // the direction letters, "n" and any other key: the request stays pending
      break;
  }
}

void normal_tick(Game& g) {
  GameState& s = g.state;
  SerpentTable& t = g.serpents;
  ++s.move_count;
  draw_eggs(g);
  set_current_serpent(g, 0);
  player_lay_egg(g);

  if (t.serpent_dying[0] == 0) {
    player_step(g);
    draw_serpent(g, 0);
    eat_eggs(g);
    if (s.entry_countdown == 0) {
      for (int e = 3; e <= 5; ++e) {
        set_current_serpent(g, e);
        if (t.serpent_alive[e]) check_bites(g, e);
      }
    }
  } else {
    dying_step(g, 0);
  }
  if (t.serpent_drop_count[0] != 0) fade_drops(g, 0);

  enemies_turn(g);

  frog_eats_enemy_eggs(g);
  if (s.hatch_sound_counter != 0) {
    sound_hatch(g, s.hatch_sound_counter);
    --s.hatch_sound_counter;
  }
  if (s.enemy_clock > g.frog.frog_wake_tick) {
    if (g.frog.frog_splat_frames == 0) {
      close_gates(g);
      frog_caught(g, 0, CATCHER_GROWS);
      frog_tick(g);
      open_gates(g);
      frog_in_player_nest(g);
    } else {
      frog_splat_step(g);
    }
  }
  if (g.eggs.player_splat_frames != 0) egg_splat_step(g, g.eggs.player_splat_egg);
  if (g.eggs.enemy_splat_frames != 0) egg_splat_step(g, g.eggs.enemy_splat_egg);

  if (s.attract_mode == 1)
    demonstration_keys(g);
  else
    key_commands(g);
}

}  // namespace

void game_tick(Game& g) {
  GameState& s = g.state;
  ++g.ticks;
  if (g.serpents.serpent_alive[0] == 0 || s.live_enemy_count == 0) {
    if (s.live_enemy_count == 0)
      level_complete(g);  // the end of the level wins when both hold
    else
      serpent_lost(g);
  } else {
    normal_tick(g);
  }

  sound_beat(g);
  pace_tick(g);
  if (s.enemy_clock == std::int16_t(s.gate_tick + 20)) {
    close_gates(g);
    check_player_tail(g);
    if (s.gate_bars_pending == 0) close_gate_bars(g);
  }
  if (s.gate_bars_pending == 1) {
    check_player_tail(g);
    if (s.gate_bars_pending == 0) close_gate_bars(g);
  }
  if (s.enemy_clock % 8 == 0) draw_spare_serpents(g);
  write_trace(g);
}

void pace_tick(Game& g) {
  const SerpentTable& t = g.serpents;
  const GameState& s = g.state;
  int total = t.serpent_length[0];
  for (int e = 3; e <= 5; ++e)
    if (t.serpent_alive[e]) total += t.serpent_length[e];
  std::int16_t sum = std::int16_t(total);
  int shortfall = std::uint16_t(sum) < std::uint16_t(s.pacing_length) ? s.pacing_length - sum : 0;
  delay(g, std::int16_t(33 * shortfall + 160 * (3 - s.live_enemy_count)));
}

void check_player_tail(Game& g) {
  const SerpentTable& t = g.serpents;
  int tail = ring_entry(t.serpent_head[0], t.serpent_length[0] - 1);
  // A cell code of 99 or less is placement's placeholder: the tail has not entered the maze.
  g.state.gate_bars_pending = t.ring_cell[0][std::size_t(tail)] > 99 ? 1 : 0;
}
