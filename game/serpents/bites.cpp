// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void check_bites(Game&, int) {}
void lose_segment(Game&, int) {}
void start_dying(Game&, int, int) {}
void dying_step(Game&, int) {}
void fade_drops(Game&, int) {}
