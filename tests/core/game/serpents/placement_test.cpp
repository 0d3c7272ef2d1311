// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/game/game.h"
#include "support/test_support.h"

namespace {

// Checks where serpents are put at the start of a level, after a restart, in a chosen cell and out
// of an egg, by reading back the serpent table and its ring. A segment takes four ring entries, so
// a serpent of length n has its head at entry 4 * (n - 1) and its tail at entry 0. Placement below
// a nest or by hatching folds the body: the entries up to the head share one anchor, so length
// alone says how much is still to unfold. The hatching tests first put an egg in the table and on
// the screen with lay, then look for its removal or survival in both.
TEST(Placement, PlayerKindBelowTheNestIsFoldedOnItsHead) {
  for (int n : {0, 1, 2}) {
    TestMachine m;
    Game g(m);
    g.state.current_serpent = std::int16_t(n);
    place_player_kind(g, n);
    const SerpentTable& t = g.serpents;
    auto i = std::size_t(n);
    EXPECT_EQ(t.serpent_screen[i], 7903);
    EXPECT_EQ(t.serpent_head[i], 8);
    EXPECT_EQ(t.serpent_length[i], 3);
    EXPECT_EQ(t.serpent_col[i], 10);
    EXPECT_EQ(t.serpent_row[i], 11);
    EXPECT_EQ(t.serpent_x[i], 8);
    EXPECT_EQ(t.serpent_y[i], -2);
    EXPECT_EQ(t.serpent_dir[i], 'a');
    EXPECT_EQ(t.serpent_alive[i], 1);
    for (std::size_t e = 0; e <= 8; ++e) {
      EXPECT_EQ(t.ring_screen[i][e], 7903) << e;
      EXPECT_EQ(t.ring_dir[i][e], 'a') << e;
    }
    // The cell code goes into the whole ring, past the head as well, so entries 9 to 27 hold no
    // left-over cell.
    for (std::size_t e = 0; e < RING_SIZE; ++e) EXPECT_EQ(t.ring_cell[i][e], 50 + n) << e;
    // Entrance walls: only up is open, whatever the maze says.
    EXPECT_EQ(t.serpent_cell_type[i], 14);
    // 14 is 2 + 4 + 8, the bits for right, down and left; the bit for up, 1, is clear.
    EXPECT_EQ(t.serpent_wall_left[i], 1);
    EXPECT_EQ(t.serpent_wall_down[i], 1);
    EXPECT_EQ(t.serpent_wall_right[i], 1);
    EXPECT_EQ(t.serpent_wall_up[i], 0);
  }
}

TEST(Placement, EnemiesBelowTheirNestByLevel) {
  // Level 0 gives length 5 and head entry 16; the later levels give 7 and 24, which still fits the
  // ring of 28.
  for (int level : {0, 1, 7}) {
    TestMachine m;
    Game g(m);
    g.state.level_number = std::uint8_t(level);
    for (int s = 3; s <= 5; ++s) g.eggs.egg_present[std::size_t(s)] = 1;
    g.eggs.egg_present[0] = 1;
    place_enemies(g);
    const SerpentTable& t = g.serpents;
    int length = level == 0 ? 5 : 7;
    EXPECT_EQ(g.state.live_enemy_count, 3);
    for (int s = 3; s <= 5; ++s) {
      auto i = std::size_t(s);
      EXPECT_EQ(t.serpent_length[i], length);
      EXPECT_EQ(t.serpent_head[i], 4 * (length - 1));
      // 7923 is 7903 + 80 - 60: y is 0 instead of the player's -2, which is two scan lines or one
      // 80-byte step, and column 0 lies 60 bytes left of column 10.
      EXPECT_EQ(t.serpent_screen[i], 7923);
      EXPECT_EQ(t.serpent_y[i], 0);
      EXPECT_EQ(t.serpent_cell_type[i], 14);
      EXPECT_EQ(g.eggs.egg_present[i], 0) << "an enemy placed loses its egg";
      for (int e = 0; e <= t.serpent_head[i]; ++e) {
        EXPECT_EQ(t.ring_screen[i][std::size_t(e)], 7923);  // the whole body under the head
        EXPECT_EQ(t.ring_dir[i][std::size_t(e)], 'a');
      }
      for (std::size_t e = 0; e < RING_SIZE; ++e) EXPECT_EQ(t.ring_cell[i][e], 50 + s);
    }
    EXPECT_EQ(g.eggs.egg_present[0], 1);
  }
}

TEST(Placement, ReplacingPutsOnlyLiveEnemiesBackAndKeepsTheirLengths) {
  TestMachine m;
  Game g(m);
  SerpentTable& t = g.serpents;
  g.state.live_enemy_count = 2;
  // Serpents 3 and 5 get a direction and column that replacing must overwrite. Serpent 4 is not
  // alive but gets the same column and an egg, so any change to it would show.
  for (int s : {3, 5}) {
    t.serpent_alive[std::size_t(s)] = 1;
    t.serpent_dir[std::size_t(s)] = 'k';
    t.serpent_col[std::size_t(s)] = 6;
    g.eggs.egg_present[std::size_t(s)] = 1;
  }
  t.serpent_length[3] = 4;
  t.serpent_length[5] = 6;
  t.serpent_col[4] = 6;
  g.eggs.egg_present[4] = 1;
  replace_enemies(g);
  EXPECT_EQ(g.state.live_enemy_count, 2);
  EXPECT_EQ(t.serpent_length[3], 4);
  // The head entry is worked out from the kept length: 4 * (4 - 1) = 12 here, and 4 * (6 - 1) = 20
  // for serpent 5.
  EXPECT_EQ(t.serpent_head[3], 12);
  EXPECT_EQ(t.serpent_length[5], 6);
  EXPECT_EQ(t.serpent_head[5], 20);
  for (int s : {3, 5}) {
    EXPECT_EQ(t.serpent_col[std::size_t(s)], 0);
    EXPECT_EQ(t.serpent_row[std::size_t(s)], 11);
    EXPECT_EQ(t.serpent_dir[std::size_t(s)], 'a');
    EXPECT_EQ(t.serpent_screen[std::size_t(s)], 7923);
    EXPECT_EQ(g.eggs.egg_present[std::size_t(s)], 0);
  }
  EXPECT_EQ(t.serpent_alive[4], 0);
  EXPECT_EQ(t.serpent_col[4], 6);
  EXPECT_EQ(g.eggs.egg_present[4], 1);
}

TEST(Placement, PlayerKindPlacedInACellShowsHeadAndOneSegment) {
  TestMachine m;
  Game g(m);
  SerpentTable& t = g.serpents;
  g.state.current_serpent = 0;
  t.serpent_length[0] = 4;
  t.serpent_dir[0] = 'a';
  t.ring_dir[0][0] = 'a';
  g.eggs.egg_present[0] = 1;
  g.cur.cur_col = 12;
  g.cur.cur_row = 8;
  place_in_cell(g, 4);
  std::int16_t anchor = anchor_of(8, 12, 8, 4);
  EXPECT_EQ(t.serpent_screen[0], anchor);
  EXPECT_EQ(t.serpent_head[0], 12);
  for (int k = 0; k <= 12; ++k) {
    // The four entries behind the head each lie 80 bytes, two scan lines, lower, which puts
    // segment 1 at 320. The older entries stay there too, so segments 2 and 3 are folded under it.
    int below = k < 4 ? 80 * k : 320;
    EXPECT_EQ(t.ring_screen[0][std::size_t(12 - k)], anchor + below) << k;
    EXPECT_EQ(t.ring_dir[0][std::size_t(12 - k)], 'a');
  }
  EXPECT_EQ(t.ring_cell[0][5], 50);
  EXPECT_EQ(g.eggs.egg_present[0], 1) << "only enemies lose their eggs";
}

// An egg of serpent e lying in cell (row, col) of the current maze.
void lay(Game& g, int e, int row, int col) {
  // The egg needs both its table entries and its picture, since hatching is checked against each.
  // The 0x3C fill is a non-zero mark, so an erased egg can be told from one that was left alone.
  auto i = std::size_t(e);
  g.eggs.egg_present[i] = 1;
  g.eggs.egg_cell[i] = cell_code(row, col);
  g.eggs.egg_screen[i] = anchor_of(row, col, 8, 4);
  for (int r = 0; r < 10; ++r)
    for (int j = 0; j < 3; ++j)
      g.m.vram(unsigned(g.eggs.egg_screen[i] + (r / 2) * 80 + (r % 2) * 8192 + j)) = 0x3C;
}

TEST(Placement, AHatchlingFacesTheFirstOpenSideOfItsCell) {
  // The type bits mark closed sides: 1 up, 2 right, 4 down, 8 left. Sides are tried in the order
  // right, down, up, left, so 2 | 1 closes right and gives 'z', while 2 | 4 leaves up and left
  // open and gives 'a'.
  const struct {
    std::uint8_t type;
    std::uint8_t dir;
    // Facing right starts one byte further left and facing down 80 bytes, two scan lines, higher;
    // x and y are 8 and 4 in all cases.
    int anchor_change;
  } cases[] = {
      {0, 'l', -1},                            // right open first
      {8 | 1, 'l', -1},    {2 | 1, 'z', -80},  // then down
      {2 | 4, 'a', 0},                         // then up: open only to the left and up
      {2 | 4 | 1, 'k', 0},                     // only left open
  };
  for (const auto& c : cases) {
    TestMachine m;
    Game g(m);
    SerpentTable& t = g.serpents;
    maze_cell(g, 6, 7) = c.type;
    lay(g, 4, 6, 7);
    // Left-overs of the number's earlier use must not show through the folded body.
    for (std::size_t e = 0; e < RING_SIZE; ++e) t.ring_x[3][e] = 14, t.ring_cell[3][e] = 55;
    // With 4 and 5 alive, 3 is the free enemy number, so the egg of serpent 4 hatches as serpent
    // 3. The egg fields are therefore checked at index 4 and the serpent fields at 3.
    g.state.live_enemy_count = 2;
    t.serpent_alive[4] = 1;
    t.serpent_alive[5] = 1;
    hatch_enemy_egg(g, 4);
    EXPECT_EQ(g.state.live_enemy_count, 3);
    EXPECT_EQ(t.serpent_alive[3], 1);
    EXPECT_EQ(t.serpent_dir[3], c.dir) << int(c.type);
    EXPECT_EQ(t.serpent_length[3], 2);
    EXPECT_EQ(t.serpent_head[3], 4);
    EXPECT_EQ(t.serpent_col[3], 7);
    EXPECT_EQ(t.serpent_row[3], 6);
    EXPECT_EQ(t.serpent_x[3], 8);
    EXPECT_EQ(t.serpent_y[3], 4);
    EXPECT_EQ(t.serpent_cell_type[3], c.type);
    EXPECT_EQ(t.serpent_screen[3], anchor_of(6, 7, 8, 4) + c.anchor_change);
    for (std::size_t e = 0; e <= 4; ++e) {
      EXPECT_EQ(t.ring_screen[3][e], t.serpent_screen[3]);
      EXPECT_EQ(t.ring_dir[3][e], c.dir);
      EXPECT_EQ(t.ring_cell[3][e], 707);
      EXPECT_EQ(t.ring_x[3][e], 8);
      EXPECT_EQ(t.ring_y[3][e], 4);
    }
    EXPECT_EQ(g.state.hatch_sound_counter, 0) << "all four steps played while the ring was laid";
    EXPECT_EQ(g.eggs.egg_present[4], 0);
    EXPECT_EQ(m.screen()[std::size_t(g.eggs.egg_screen[4])], 0) << "the egg is erased";
  }
}

TEST(Placement, AnEnemyEggWaitsWhileThreeEnemiesAreAlive) {
  TestMachine m;
  Game g(m);
  for (int s = 3; s <= 5; ++s)
    g.serpents.serpent_alive[std::size_t(s)] = 1, g.serpents.serpent_length[std::size_t(s)] = 7;
  // Numbers 3 to 5 are all taken, so the call must leave the egg, its picture, the count and the
  // lengths as they were, and start no sound.
  g.state.live_enemy_count = 3;
  lay(g, 5, 2, 2);
  hatch_enemy_egg(g, 5);
  EXPECT_EQ(g.state.live_enemy_count, 3);
  EXPECT_EQ(g.eggs.egg_present[5], 1);
  EXPECT_EQ(m.screen()[std::size_t(g.eggs.egg_screen[5])], 0x3C);
  EXPECT_EQ(g.state.hatch_sound_counter, 0);
  for (int s = 3; s <= 5; ++s) EXPECT_EQ(g.serpents.serpent_length[std::size_t(s)], 7);
}

TEST(Placement, ThePlayersEggHatchesIntoSerpentSixAtTheEndOfALevel) {
  {
    TestMachine m;
    // No egg has been laid in this first game, so the call returns 0 and must not touch the
    // serpent count, the current serpent or serpent 6.
    Game g(m);
    g.state.serpents_left = 2;
    g.state.current_serpent = 0;
    EXPECT_EQ(hatch_player_egg(g), 0);
    EXPECT_EQ(g.state.serpents_left, 2);
    EXPECT_EQ(g.state.current_serpent, 0);
    EXPECT_EQ(g.serpents.serpent_length[6], 0);
  }
  TestMachine m;
  Game g(m);
  g.state.serpents_left = 2;
  // The egg belongs to serpent 0 but the hatchling is serpent 6, which becomes the current serpent
  // and adds one to serpents_left.
  lay(g, 0, 9, 4);
  EXPECT_EQ(hatch_player_egg(g), 1);
  EXPECT_EQ(g.state.serpents_left, 3);
  EXPECT_EQ(g.state.current_serpent, 6);
  EXPECT_EQ(g.serpents.serpent_length[6], 2);
  // It walked home and down through the nest's floor.
  EXPECT_EQ(g.serpents.serpent_col[6], 10);
  // The walk from row 9, column 4 is over when hatch_player_egg returns, so the position read here
  // is the final one.
  EXPECT_GE(g.serpents.serpent_row[6], 10);
  EXPECT_EQ(g.serpents.serpent_alive[6], 0) << "serpent 6 only walks";
  EXPECT_EQ(g.eggs.egg_present[0], 0);
}

}  // namespace
