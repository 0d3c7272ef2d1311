// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

bool effects_audible(const Game&) { return false; }
void tune_game_start(Game&) {}
void tune_level(Game&) {}
void tune_extra_serpent(Game&) {}
void tune_game_over(Game&) {}
void sound_enemy_egg_splat(Game&, int) {}
void sound_player_egg_splat(Game&, int) {}
void sound_frog_splat(Game&, int) {}
void sound_hatch(Game&, int) {}
void sound_player_segment_fade(Game&, int) {}
void sound_enemy_segment_fade(Game&, int) {}
void sound_player_death(Game&, int) {}
void sound_enemy_death(Game&, int) {}
void sound_beat(Game&) {}
