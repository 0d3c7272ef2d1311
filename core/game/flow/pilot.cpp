// SPDX-License-Identifier: MIT
// The automatic pilot of the demonstrations: every eighth tick a random request with fixed odds
// that favour up and left, never a reversal.
#include "core/game/game.h"

void pilot_step(Game& g) {
  SerpentTable& t = g.serpents;
  if (g.state.move_count % 8 != 0) return;
  const int r = next_random(g) % 32;
  const std::uint8_t c = t.serpent_dir[0];
  std::uint8_t choice, reverse;
  if (r <= 9) {
    choice = DIR_LEFT, reverse = DIR_RIGHT;
  } else if (r <= 14) {
    choice = DIR_DOWN, reverse = DIR_UP;
  } else if (r <= 25) {
    choice = DIR_UP, reverse = DIR_DOWN;
  } else {
    choice = DIR_RIGHT, reverse = DIR_LEFT;
  }
  // A refused choice passes on whatever the working copy last held, still marked pending.
  if (c != reverse) g.cur.cur_want_dir = choice;
  t.serpent_turn_pending[0] = 1;
  t.serpent_want_dir[0] = g.cur.cur_want_dir;
}
