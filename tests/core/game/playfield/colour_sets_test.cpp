// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "core/art/frog_art.h"
#include "core/game/game.h"
#include "core/game/serpents/serpent_art.h"
#include "support/test_support.h"

namespace {

// Which set every one of the 46 pointers shows: 0 or 1, or -1 when they disagree or are null.
int installed_set(const Game& g) {
  // Compares addresses, not pixels. A set counts only if the player, enemy and all four frog
  // pointers belong to it, so a half-finished switch gives -1.
  for (int set = 0; set < 2; ++set) {
    const auto& frogs = set ? FROG_SET_B : FROG_SET_A;
    bool all = g.sprites.player_sprites == SERPENT_SETS[std::size_t(set)].player &&
               g.sprites.enemy_sprites == SERPENT_SETS[std::size_t(set)].enemy;
    for (std::size_t i = 0; i < 4; ++i) all = all && g.sprites.frog_sprites[i] == frogs[i].data();
    if (all) return set;
  }
  return -1;
}

TEST(ColourSets, NothingIsInstalledBeforeTheFirstToggle) {
  TestMachine m;
  Game g(m);
  EXPECT_TRUE(std::all_of(g.sprites.player_sprites.begin(), g.sprites.player_sprites.end(),
                          [](Sprite s) { return s == nullptr; }));
  EXPECT_TRUE(std::all_of(g.sprites.enemy_sprites.begin(), g.sprites.enemy_sprites.end(),
                          [](Sprite s) { return s == nullptr; }));
  EXPECT_TRUE(std::all_of(g.sprites.frog_sprites.begin(), g.sprites.frog_sprites.end(),
                          [](Sprite s) { return s == nullptr; }));
  // The answer is 0 here as well as after set A is installed, so it does not prove that the sprite
  // pointers are set.
  EXPECT_EQ(colour_set_in_use(g), 0);
}

// The flag names the set that the next toggle will install: 0 installs set A with palette 0 and
// leaves 1, and 1 installs set B with palette 1 and leaves 0.
TEST(ColourSets, EachToggleInstallsTheOtherSetWithItsPalette) {
  TestMachine m;
  Game g(m);
  m.set_palette(1);  // whatever was selected before, the first toggle selects palette 0
  struct After {
    int set, palette;
    std::int16_t flag;
  };
  const After expected[] = {{0, 0, 1}, {1, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  for (const After& e : expected) {
    toggle_colour_set(g);
    EXPECT_EQ(installed_set(g), e.set);
    EXPECT_EQ(colour_set_in_use(g), e.set);
    EXPECT_EQ(m.palette(), e.palette);
    EXPECT_EQ(g.state.colour_set_flag, e.flag);
  }
}

TEST(ColourSets, AnyNonZeroFlagInstallsSetB) {
  TestMachine m;
  Game g(m);
  // The flag is tested for zero, not for 1, and is then cleared; computing 1 - flag would leave 6
  // here.
  g.state.colour_set_flag = -5;
  toggle_colour_set(g);
  EXPECT_EQ(installed_set(g), 1);
  EXPECT_EQ(m.palette(), 1);
  EXPECT_EQ(g.state.colour_set_flag, 0);
}

TEST(ColourSets, NothingIsRedrawn) {
  TestMachine m;
  Game g(m);
  // One marked byte on an otherwise zero screen shows both kinds of change: drawing over it and
  // drawing elsewhere.
  m.vram(0x123) = 0x5A;
  toggle_colour_set(g);
  toggle_colour_set(g);
  // Differences are counted so that a redraw gives one failure instead of thousands. Two toggles
  // cover both sets.
  int changed = 0;
  for (int i = 0; i < SCREEN_BYTES; ++i)
    changed += m.screen()[std::size_t(i)] != (i == 0x123 ? 0x5A : 0);
  EXPECT_EQ(changed, 0);
}

}  // namespace
