// Not built yet: the scripted walks. Until they are, the level end only sets serpent 0 up in
// the gate cell for the next level, as the end of its walk into the nest does.
#include "game/game.h"

void walk_home(Game& g, int i) {
  if (i != 0) return;
  g.serpents.serpent_dir[0] = 'a';
  g.serpents.ring_dir[0][0] = 'a';
  g.cur.cur_col = 12;
  g.cur.cur_row = 8;
  g.state.current_serpent = 0;
  place_in_cell(g, 4);
}
void player_into_nest(Game&, int) {}
void hatchling_into_nest(Game&, int) {}
void walk_eat_eggs(Game&) {}
void walk_splat_step(Game&) {}
void settle_queue_tail(Game&, int) {}
