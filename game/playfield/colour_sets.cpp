// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void toggle_colour_set(Game&) {}
int colour_set_in_use(const Game&) { return 0; }
