// SPDX-License-Identifier: MIT
// The entry of the game program and its endless loop of games and demonstrations.
#include "core/game/game.h"

void game_main(Game& g) {
  GameState& s = g.state;
  while (key_waiting(g.m)) read_key(g.m);
  s.sound_on = 1;
  s.first_start = 1;
  s.attract_interrupted = 0;
  s.attract_mode = 0;

  while (true) {
    start_game(g);
    // "n" starts a new game at once; the stored key goes when start_game sets "a" again.
    while (g.serpents.serpent_want_dir[0] != 'n') {
      game_tick(g);
      if (s.game_ended != 1) continue;
      if (s.attract_mode == 0) enter_high_score(g);
      if (s.attract_interrupted == 1 || s.player_pressed_key == 1) {
        s.attract_interrupted = 0;
        s.attract_mode = 0;
      } else {
        s.attract_mode = 1;  // a whole game without a key: the demonstrations begin
      }
      start_game(g);
    }
  }
}
