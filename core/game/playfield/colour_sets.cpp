// SPDX-License-Identifier: MIT
#include "core/art/frog_art.h"
#include "core/game/game.h"
#include "core/game/serpents/serpent_art.h"

// Installs the sprites and palette that colour_set_flag selects, then flips the flag, so between
// calls it names the next set, not the one showing.
void toggle_colour_set(Game& g) {
  const int set = g.state.colour_set_flag != 0 ? 1 : 0;
  g.sprites.player_sprites = SERPENT_SETS[set].player;
  g.sprites.enemy_sprites = SERPENT_SETS[set].enemy;
  const auto& frogs = set ? FROG_SET_B : FROG_SET_A;
  for (std::size_t i = 0; i < frogs.size(); ++i) g.sprites.frog_sprites[i] = frogs[i].data();
  select_palette(g.m, set);
  g.state.colour_set_flag = std::int16_t(set ? 0 : 1);
}

// Compares sprites because the flag already names the other set.
int colour_set_in_use(const Game& g) {
  return g.sprites.player_sprites[0] == SERPENT_SETS[1].player[0] ? 1 : 0;
}
