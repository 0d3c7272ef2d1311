// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void place_player_kind(Game&, int) {}
void place_enemies(Game&) {}
void replace_enemies(Game&) {}
void place_in_cell(Game&, std::int16_t) {}
void place_at_entrance(Game&, int) {}
void set_entrance_walls(Game&, int) {}
void hatch_egg(Game&, int, int, std::int16_t, std::int16_t) {}
void hatch_enemy_egg(Game&, int) {}
int hatch_player_egg(Game&) { return 0; }
void fill_ring_stacked(Game&, int) {}
void fill_ring_entry(Game&, int) {}
