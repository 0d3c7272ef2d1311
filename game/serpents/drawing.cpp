// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void draw_serpent(Game&, int) {}
void redraw_serpents(Game&, int, int) {}
void draw_egg_tail(Game&, int, int, std::int16_t) {}
