// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void show_level_label(Game&) {}
void show_score_label(Game&) {}
void show_serpents_label(Game&) {}
void show_level(Game&) {}
void show_serpents_left(Game&) {}
void add_score(Game&, std::int16_t) {}
void add_ten_thousand(Game&) {}
void show_game_over(Game&) {}
void draw_spare_serpents(Game&) {}
int frog_in_player_nest(Game&) { return 0; }
