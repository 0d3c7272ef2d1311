// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

int tail_entry(const Game&, int) { return 0; }
std::int16_t segment_screen(const Game&, int, int) { return 0; }
void grow_serpent(Game&, int) {}
void drop_segment(Game&, int, int) {}
void cancel_laying(Game&, int) {}
