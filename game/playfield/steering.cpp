// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

void make_preferences(Game&, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void prefer_towards(Game&, int, std::int16_t, std::int16_t) {}
void steer_step(Game&) {}
void step_until_moved(Game&) {}
void enemy_step(Game&, int) {}
std::int16_t enemy_rest_interval(Game&) { return 0; }
