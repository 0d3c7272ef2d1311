// SPDX-License-Identifier: MIT
// Tunes, chirps and the background beat. Every tone blocks while it sounds, so the effects are
// part of the game's timing; none of them makes a sound in a demonstration or with the sound off.
#include <array>
#include <span>

#include "core/game/game.h"

namespace {

struct Note {
  std::uint8_t note;
  std::uint16_t units;
};

struct Chirp {
  std::uint16_t divisor;
  std::uint16_t units;
};

constexpr Note game_start_notes[] = {{16, 240}, {14, 480}, {16, 240}, {19, 480},
                                     {16, 480}, {12, 480}, {7, 240},  {12, 720}};
constexpr Note level_notes[] = {{16, 240}, {14, 480}, {16, 240}, {19, 480},
                                {16, 480}, {24, 480}, {19, 240}, {24, 720}};
constexpr Note extra_serpent_first[] = {{16, 400}, {14, 350}, {16, 300}, {19, 250},
                                        {16, 200}, {12, 160}, {7, 160},  {12, 480}};
constexpr Note extra_serpent_second[] = {{16, 300}, {14, 260}, {16, 230}, {19, 200}, {16, 190},
                                         {24, 350}, {26, 350}, {28, 130}, {26, 130}, {28, 600}};
constexpr Note game_over_notes[] = {{12, 360}, {14, 360}, {16, 360}, {14, 360},
                                    {12, 360}, {16, 360}, {12, 360}};

constexpr Chirp enemy_egg_splat_steps[] = {{1200, 24}, {1150, 20}, {1050, 16}, {900, 12}};
constexpr Chirp player_egg_splat_steps[] = {{1800, 24}, {2100, 20}, {2500, 16}, {3000, 12}};
constexpr Chirp frog_splat_steps[] = {{4800, 24}, {4600, 20}, {4200, 16}, {3600, 12}};
// The enemy egg splat's pitches at half the enemy death chirp's first lengths.
constexpr Chirp hatch_steps[] = {{1200, 12}, {1150, 10}, {1050, 8}, {900, 6}};
constexpr Chirp player_segment_fade_steps[] = {{3200, 18}};
constexpr Chirp enemy_segment_fade_steps[] = {{2800, 18}, {2400, 8}};
constexpr Chirp enemy_death_steps[] = {{3200, 24}, {3100, 20}, {2800, 16},
                                       {2400, 12}, {1900, 8},  {1300, 4}};
constexpr Note player_death_notes[] = {{19, 220}, {18, 180}, {19, 360}, {17, 360},
                                       {16, 360}, {14, 180}, {12, 360}};

// Far above hearing: each one-unit pulse comes out as a click.
constexpr std::array<std::uint16_t, 12> beat_divisors = {50, 40, 45, 35, 25, 30,
                                                         20, 10, 15, 5,  10, 5};

void play_notes(Game& g, std::span<const Note> notes) {
  for (const Note& n : notes) sound_tone(g.m, n.units, note_divisors[n.note]);
}

// One step of a chirp; steps the table does not have are silent.
void play_chirp(Game& g, std::span<const Chirp> steps, int s) {
  if (!effects_audible(g) || s < 0 || s >= int(steps.size())) return;
  sound_tone(g.m, steps[std::size_t(s)].units, steps[std::size_t(s)].divisor);
}

}  // namespace

bool effects_audible(const Game& g) { return g.state.attract_mode == 0 && g.state.sound_on != 0; }

void tune_game_start(Game& g) {
  if (!effects_audible(g)) return;
  play_notes(g, game_start_notes);
  tune_level(g);
}

void tune_level(Game& g) {
  if (!effects_audible(g)) return;
  delay(g, 3000);
  play_notes(g, level_notes);
}

void tune_extra_serpent(Game& g) {
  if (!effects_audible(g)) return;
  play_notes(g, extra_serpent_first);
  delay(g, 2400);
  play_notes(g, extra_serpent_second);
}

void tune_game_over(Game& g) {
  if (!effects_audible(g)) return;
  play_notes(g, game_over_notes);
}

void sound_enemy_egg_splat(Game& g, int step) { play_chirp(g, enemy_egg_splat_steps, step); }
void sound_player_egg_splat(Game& g, int step) { play_chirp(g, player_egg_splat_steps, step); }
void sound_frog_splat(Game& g, int step) { play_chirp(g, frog_splat_steps, step); }
void sound_hatch(Game& g, int counter) { play_chirp(g, hatch_steps, 4 - counter); }
void sound_player_segment_fade(Game& g, int step) {
  play_chirp(g, player_segment_fade_steps, step);
}
void sound_enemy_segment_fade(Game& g, int step) { play_chirp(g, enemy_segment_fade_steps, step); }
void sound_enemy_death(Game& g, int counter) { play_chirp(g, enemy_death_steps, 6 - counter); }

void sound_player_death(Game& g, int counter) {
  // The death count starts at 8, so the first step is a beat of silence.
  int s = 7 - counter;
  if (!effects_audible(g) || counter > 7 || s >= int(std::size(player_death_notes))) return;
  const Note& n = player_death_notes[s];
  sound_tone(g.m, n.units, note_divisors[n.note]);
}

void sound_beat(Game& g) {
  if (!effects_audible(g) || g.frog.frog_busy != 0) return;
  // Once move_count has run past 32 767 into the negative the beat stays silent, even where
  // the remainder comes out 0, rather than click once every 16 ticks.
  if (g.state.move_count < 0) return;
  int m = g.state.move_count % 16;
  if (m >= int(beat_divisors.size())) return;
  sound_tone(g.m, 1, beat_divisors[std::size_t(m)]);
}
