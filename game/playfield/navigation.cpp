// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void load_serpent(Game&, int) {}
void store_serpent(Game&, int) {}
void enter_cell(Game&, int) {}
void step_left(Game&) {}
void step_right(Game&) {}
void step_up(Game&) {}
void step_down(Game&) {}
void try_left(Game&) {}
void try_right(Game&) {}
void try_up(Game&) {}
void try_down(Game&) {}
void try_move(Game&, std::uint8_t) {}
int turn_to_horizontal(Game&, std::uint8_t) { return 0; }
int turn_to_vertical(Game&, std::uint8_t) { return 0; }
void player_step(Game&) {}
