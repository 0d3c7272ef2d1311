// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void frog_level_start(Game&) {}
void frog_reset(Game&) {}
void frog_pick_edge(Game&) {}
void frog_tick(Game&) {}
void frog_pick_direction(Game&) {}
bool frog_next_cell_inside(Game&) { return false; }
bool frog_two_cells_inside(Game&) { return false; }
void frog_face_inward(Game&) {}
void frog_commit_move(Game&) {}
void frog_mend_wall(Game&) {}
void frog_caught(Game&, int, int) {}
void frog_splat_step(Game&) {}
void frog_erase(Game&) {}
void sound_frog_hop(Game&, int) {}
bool cell_inside(int, int) { return false; }
