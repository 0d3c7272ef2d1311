// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

// These signatures match those defined in the other flow sources, so a program can link one set or
// the other, not both. With this set game_main returns at once and no call changes any game state.
void game_main(Game&) {}
void game_tick(Game&) {}
void pace_tick(Game&) {}
void check_player_tail(Game&) {}
void start_game(Game&) {}
void set_level_parameters(Game&) {}
void reset_level_counters(Game&) {}
void walk_in_serpents(Game&) {}
void walk_queue_stages(Game&, int, int, int) {}
void player_entry_step(Game&) {}
void level_complete(Game&) {}
void serpent_lost(Game&) {}
void place_reserves(Game&, int) {}
void advance_queue(Game&) {}
void bring_in_reserve(Game&, int, int) {}
void award_extra_serpent(Game&) {}
void forget_player_eggs(Game&) {}
void finish_pending_animations(Game&) {}
void pilot_step(Game&) {}
void write_trace(Game&) {}
