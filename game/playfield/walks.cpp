// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void walk_home(Game&, int) {}
void player_into_nest(Game&, int) {}
void hatchling_into_nest(Game&, int) {}
void walk_eat_eggs(Game&) {}
void walk_splat_step(Game&) {}
void settle_queue_tail(Game&, int) {}
