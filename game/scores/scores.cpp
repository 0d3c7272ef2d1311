// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void init_high_scores(Game&) {}
void show_high_scores(Game&) {}
void enter_high_score(Game&) {}
