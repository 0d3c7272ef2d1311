// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void enemy_egg_cycle(Game&, int) {}
void player_lay_egg(Game&) {}
void place_egg(Game&) {}
void draw_eggs(Game&) {}
void eat_eggs(Game&) {}
void egg_splat_step(Game&, int) {}
void frog_eats_enemy_eggs(Game&) {}
