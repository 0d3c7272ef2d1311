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
  EXPECT_EQ(colour_set_in_use(g), 0);
}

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
  g.state.colour_set_flag = -5;
  toggle_colour_set(g);
  EXPECT_EQ(installed_set(g), 1);
  EXPECT_EQ(m.palette(), 1);
  EXPECT_EQ(g.state.colour_set_flag, 0);
}

TEST(ColourSets, NothingIsRedrawn) {
  TestMachine m;
  Game g(m);
  m.vram(0x123) = 0x5A;
  toggle_colour_set(g);
  toggle_colour_set(g);
  int changed = 0;
  for (int i = 0; i < SCREEN_BYTES; ++i)
    changed += m.screen()[std::size_t(i)] != (i == 0x123 ? 0x5A : 0);
  EXPECT_EQ(changed, 0);
}

// --- The frog's pictures ---

TEST(FrogArt, TheRestingFrogFacingUpInSetAKeepsItsBytes) {
  EXPECT_EQ(FROG_SET_A[0][0], 12);
  EXPECT_EQ(FROG_SET_A[0][1], 4);
  EXPECT_TRUE(
      std::equal(FROG_A_UP_BYTES.begin(), FROG_A_UP_BYTES.end(), FROG_SET_A[0].begin() + 2));
}

TEST(FrogArt, RestingFrogsFaceTheirWaysInTheirColours) {
  for (int set = 0; set < 2; ++set) {
    SCOPED_TRACE(std::string("set ") + char('A' + set));
    const auto& frogs = set ? FROG_SET_B : FROG_SET_A;
    for (const auto& f : frogs) {
      ASSERT_EQ(f[0], 12);
      ASSERT_EQ(f[1], 4);
    }
    std::array<int, 4> count{};
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < 16; ++c) {
        // Down is up upside down; right is left mirrored.
        EXPECT_EQ(sprite_pixel(frogs[1].data(), r, c), sprite_pixel(frogs[0].data(), 11 - r, c));
        EXPECT_EQ(sprite_pixel(frogs[3].data(), r, c), sprite_pixel(frogs[2].data(), r, 15 - c));
        for (int d : {0, 2}) ++count[std::size_t(sprite_pixel(frogs[std::size_t(d)].data(), r, c))];
      }
    EXPECT_EQ(count[2], 0);
    EXPECT_GT(count[3], 0);
    EXPECT_GT(count[1], 4 * count[3]);
    // The two sets are drawn differently.
    EXPECT_FALSE(
        std::equal(frogs[2].begin(), frogs[2].end(), (set ? FROG_SET_A : FROG_SET_B)[2].begin()));
  }
}

// Each slide frame is the resting frog moved within its box and cut off at its edge: coming
// in, (count - f) steps back toward the side it comes from; going out, (f + 1) steps on
// toward the side it leaves by. A step is 3 rows upright, 2 pixels sideways.
TEST(FrogArt, SlideFramesShowTheRestingFrogMovedThroughItsBox) {
  struct Way {
    std::uint8_t dir;
    int index;  // in frog_sprites
    int frames;
    int down, right;  // unit movement toward the way the frog goes
  };
  const Way ways[] = {{'a', 0, 3, -3, 0}, {'z', 1, 3, 3, 0}, {'k', 2, 6, 0, -2}, {'l', 3, 6, 0, 2}};
  for (int set = 0; set < 2; ++set)
    for (const Way& w : ways)
      for (bool come_in : {true, false})
        for (int f = 0; f < w.frames; ++f) {
          SCOPED_TRACE(std::string("set ") + char('A' + set) + " dir " + char(w.dir) +
                       (come_in ? " in " : " out ") + std::to_string(f));
          const Sprite resting = (set ? FROG_SET_B : FROG_SET_A)[std::size_t(w.index)].data();
          const Sprite frame =
              come_in ? frog_come_in_frame(set, w.dir, f) : frog_go_out_frame(set, w.dir, f);
          ASSERT_EQ(frame[0], 12);
          ASSERT_EQ(frame[1], 4);
          const int steps = come_in ? -(w.frames - f) : f + 1;
          const int dr = steps * w.down, dc = steps * w.right;
          for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 16; ++c) {
              const int sr = r - dr, sc = c - dc;
              const int want =
                  sr >= 0 && sr < 12 && sc >= 0 && sc < 16 ? sprite_pixel(resting, sr, sc) : 0;
              EXPECT_EQ(sprite_pixel(frame, r, c), want) << "row " << r << " column " << c;
            }
        }
}

TEST(FrogArt, TheFrogGoingUpComesInFromTheBottomNoseFirst) {
  const Sprite resting = FROG_SET_A[0].data();
  const Sprite first = frog_come_in_frame(0, 'a', 0);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 16; ++c)
      EXPECT_EQ(sprite_pixel(first, r, c), r < 9 ? 0 : sprite_pixel(resting, r - 9, c))
          << r << "," << c;
  // Going out upward it leaves by the top: the last frame keeps its hind 3 rows at the top.
  const Sprite last = frog_go_out_frame(0, 'a', 2);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 16; ++c)
      EXPECT_EQ(sprite_pixel(last, r, c), r < 3 ? sprite_pixel(resting, r + 9, c) : 0)
          << r << "," << c;
}

TEST(FrogArt, OutOfRangeRequestsStayInsideTheTables) {
  EXPECT_EQ(frog_come_in_frame(0, 'k', 9), frog_come_in_frame(0, 'k', 5));
  EXPECT_EQ(frog_go_out_frame(1, 'a', -1), frog_go_out_frame(1, 'a', 0));
  EXPECT_EQ(frog_go_out_frame(0, 'z', 3), frog_go_out_frame(0, 'z', 2));
  EXPECT_EQ(frog_come_in_frame(1, 0, 1), frog_come_in_frame(1, 'a', 1));
}

}  // namespace
