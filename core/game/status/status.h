// SPDX-License-Identifier: MIT
// Status line and sound: score, level and serpents left, the spare serpents in the nest, the
// game-over banner, and every tune, chirp and click of the game.
#pragma once

#include <array>
#include <cstdint>

struct Game;

// --- Score, level and lives display ---
void show_level_label(Game& g);
void show_score_label(Game& g);
void show_serpents_label(Game& g);
void show_level(Game& g);
void show_serpents_left(Game& g);
void add_score(Game& g, std::int16_t points);
void add_ten_thousand(Game& g);
void show_game_over(Game& g);
void draw_spare_serpents(Game& g);
int frog_in_player_nest(Game& g);

// --- Sound effects (all silent in attract mode and with the sound off) ---
inline constexpr std::array<std::uint16_t, 31> note_divisors = {
    14199, 13402, 12650, 11940, 11270, 10637, 10040, 9477, 8945, 8443, 7969,
    7521,  7099,  6701,  6325,  5970,  5635,  5318,  5020, 4738, 4472, 4221,
    3984,  3760,  3549,  3350,  3162,  2985,  2817,  2659, 2510};
// Whether effects may sound now.
bool effects_audible(const Game& g);
void tune_game_start(Game& g);
void tune_level(Game& g);
void tune_extra_serpent(Game& g);
void tune_game_over(Game& g);
void sound_enemy_egg_splat(Game& g, int step);
void sound_player_egg_splat(Game& g, int step);
void sound_frog_splat(Game& g, int step);
void sound_hatch(Game& g, int counter);
void sound_player_segment_fade(Game& g, int step);
void sound_enemy_segment_fade(Game& g, int step);
void sound_player_death(Game& g, int counter);
void sound_enemy_death(Game& g, int counter);
void sound_beat(Game& g);
