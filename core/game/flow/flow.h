// SPDX-License-Identifier: MIT
// Game flow: the game-wide state, the entry and mode loop, the tick with its key commands,
// the start of a game and of each level, the loss of a serpent and the end of a level, and
// the automatic pilot of the demonstrations.
#pragma once

#include <cstdint>

#include "core/services/directions.h"

struct Game;

// The game-wide variables. Everything is zero when the program is loaded except sound_on and
// first_start. Words are signed 16-bit, bytes 8-bit; all arithmetic wraps at the width.
struct GameState {
  // Mode flags (0 or 1).
  std::int16_t attract_mode = 0;
  std::int16_t attract_interrupted = 0;
  std::int16_t game_ended = 0;
  std::int16_t player_pressed_key = 0;
  std::int16_t sound_on = 1;
  std::int16_t first_start = 1;

  // Progress and score.
  std::uint8_t level_number = 0;  // read sign-extended
  std::uint8_t maze_number = 0;
  std::int16_t serpents_left = 0;
  std::int16_t score_ten_thousands = 0;
  std::int16_t score_units = 0;

  // Per-level counters and timers.
  std::int16_t current_serpent = 0;
  std::int16_t move_count = 0;
  std::int16_t enemy_clock = 0;
  std::int16_t player_step_count = 0;
  std::int16_t entry_countdown = 0;
  std::int16_t release_countdown = 0;
  std::int16_t enemy_skip_countdown = 0;
  std::int16_t enemy_skip_bonus = 0;
  std::int16_t live_enemy_count = 0;
  std::int16_t all_released_tick = 0;
  std::int16_t gate_tick = 0;
  std::int16_t gate_bars_pending = 0;
  std::uint8_t egg_countdown = 0;
  std::uint8_t player_egg_countdown = 0;
  std::int16_t egg_growth_enabled = 0;
  std::int16_t step_made = 0;
  std::uint8_t hatch_sound_counter = 0;  // hatch sound steps still to play, one a tick

  // Speed and appearance.
  std::int16_t delay_adjust = 0;
  std::int16_t pacing_length = 0;
  std::int16_t colour_set_flag = 0;
  std::uint16_t random_seed = 0;

  // The level number as the game reads it: the byte sign-extended.
  int level() const { return std::int8_t(level_number); }
};

// The three stages of the waiting line below and in the player nest, numbered from the maze
// down: steps and direction of each.
inline constexpr std::int16_t queue_stage_steps[3] = {11, 15, 20};
inline constexpr std::uint8_t queue_stage_direction[3] = {DIR_UP, DIR_UP, DIR_RIGHT};

// --- Entry and mode loop ---
void game_main(Game& g);  // start-up, then the mode loop for ever

// --- Game tick and key commands ---
void game_tick(Game& g);
void pace_tick(Game& g);
void check_player_tail(Game& g);

// --- Game and level start ---
void start_game(Game& g);
void set_level_parameters(Game& g);
void reset_level_counters(Game& g);
void walk_in_serpents(Game& g);

// --- Life loss, level end and game over ---
// A walk along the waiting line is drawn and paced, or made at once and unseen.
enum QueueWalk : int { WALK_UNSEEN = 0, WALK_DRAWN = 1 };
void walk_queue_stages(Game& g, int from, int to, int drawn);
void player_entry_step(Game& g);
void level_complete(Game& g);  // the tick's branch when no enemy is left
void serpent_lost(Game& g);    // the tick's branch when serpent 0 is gone
void place_reserves(Game& g, int k);
void advance_queue(Game& g);
// When a spare comes up the line: after a lost serpent, or at the end of a level, where it
// comes only for the bonus serpent of the player's egg.
enum ReserveMoment : int { RESERVE_AFTER_LOSS = 0, RESERVE_AFTER_LEVEL = 1 };
void bring_in_reserve(Game& g, int after_bonus, int bonus);
void award_extra_serpent(Game& g);
void forget_player_eggs(Game& g);
void finish_pending_animations(Game& g);

// --- Demo pilot ---
void pilot_step(Game& g);

// --- Trace ---
void write_trace(Game& g);  // one JSON line for the tick just ended, when --trace is on
