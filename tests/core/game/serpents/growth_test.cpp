// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "core/game/game.h"
#include "support/test_support.h"

namespace {

// Every ring entry of serpent s made distinct, so copies are visible.
void mark_ring(Game& g, int s) {
  SerpentTable& t = g.serpents;
  auto i = std::size_t(s);
  // Each field follows its own formula, so a copy that takes the anchor along but forgets the cell
  // or y fails in that field.
  for (int e = 0; e < RING_SIZE; ++e) {
    auto j = std::size_t(e);
    t.ring_screen[i][j] = std::int16_t(1000 + e);
    t.ring_cell[i][j] = std::int16_t(200 + e);
    t.ring_dir[i][j] = std::uint8_t('A' + e);
    t.ring_x[i][j] = std::int16_t(e);
    t.ring_y[i][j] = std::int16_t(-e);
  }
}

TEST(Growth, TheNewTailWaitsOnTheOldTailsSpot) {
  // Segments are four entries apart in a ring of 28. Head 10 with length 3 has its tail at 10 - 8
  // = 2, and the four entries behind that wrap: 1, 0, 27, 26. The last of them is the new tail, 10
  // - 12 + 28 = 26.
  const struct {
    int head, length, old_tail;
    int copies[4];
  } cases[] = {
      {10, 3, 2, {1, 0, 27, 26}}, {3, 6, 11, {10, 9, 8, 7}}, {23, 2, 19, {18, 17, 16, 15}}};
  for (const auto& c : cases) {
    TestMachine m;
    Game g(m);
    SerpentTable& t = g.serpents;
    mark_ring(g, 2);
    t.serpent_head[2] = std::int16_t(c.head);
    t.serpent_length[2] = std::int16_t(c.length);
    EXPECT_EQ(tail_entry(g, 2), c.old_tail);
    grow_serpent(g, 2);
    EXPECT_EQ(t.serpent_length[2], c.length + 1);
    EXPECT_EQ(tail_entry(g, 2), c.copies[3]);
    for (int e = 0; e < RING_SIZE; ++e) {
      bool copied = std::find(std::begin(c.copies), std::end(c.copies), e) != std::end(c.copies);
      // The four copies must match the old tail in all five fields, while the other entries, the
      // old tail included, keep their own marks.
      int from = copied ? c.old_tail : e;
      auto j = std::size_t(e);
      EXPECT_EQ(t.ring_screen[2][j], 1000 + from) << e;
      EXPECT_EQ(t.ring_cell[2][j], 200 + from) << e;
      EXPECT_EQ(t.ring_dir[2][j], 'A' + from) << e;
      EXPECT_EQ(t.ring_x[2][j], from) << e;
      EXPECT_EQ(t.ring_y[2][j], -from) << e;
    }
  }
}

TEST(Growth, GrowingBackOverAFadingTailErasesItAndFreesTheSlot) {
  TestMachine m;
  Game g(m);
  SerpentTable& t = g.serpents;
  mark_ring(g, 4);
  t.serpent_head[4] = 20;
  t.serpent_length[4] = 5;
  drop_segment(g, 4, 4);  // bitten: the tail goes
  EXPECT_EQ(t.serpent_length[4], 4);
  EXPECT_EQ(t.serpent_drop_count[4], 1);
  EXPECT_EQ(t.drop_active[4][4], 1);
  EXPECT_EQ(t.drop_timer[4][4], 6);
  EXPECT_EQ(t.drop_screen[4][4], 1004);  // entry 20 - 16

  // Its splat on the screen, with a neighbour that must stay.
  std::uint16_t at = std::uint16_t(t.drop_screen[4][4]);
  // Even rows lie 80 bytes apart and odd rows 0x2000 further on, so row 3 starts at at + 80 +
  // 0x2000. Four bytes are filled but the erase covers three, which makes the fourth the
  // neighbour.
  for (unsigned r = 0; r < 10; ++r)
    for (unsigned j = 0; j < 4; ++j) m.vram(at + (r / 2) * 80 + (r % 2) * 0x2000 + j) = 0x99;
  // Drop slots are numbered by segment: growing from 4 to 5 makes segment 4 the tail again while
  // slot 4 is still fading.
  grow_serpent(g, 4);
  EXPECT_EQ(t.serpent_length[4], 5);
  EXPECT_EQ(t.drop_active[4][4], 0);
  EXPECT_EQ(t.drop_timer[4][4], 0);
  EXPECT_EQ(t.serpent_drop_count[4], 0);
  for (unsigned r = 0; r < 10; ++r) {
    unsigned row = at + (r / 2) * 80 + (r % 2) * 0x2000;
    for (unsigned j = 0; j < 3; ++j) EXPECT_EQ(m.screen()[row + j], 0) << r;
    EXPECT_EQ(m.screen()[row + 3], 0x99) << r;
  }

  // A slot other than the new tail's keeps fading, and nothing is drawn.
  drop_segment(g, 4, 4);
  // Moves the fading splat by hand from slot 4 to slot 2, so the regrown tail finds its own slot
  // idle. A timer of 3 differs from the starting value of 6, so a restart would show.
  t.drop_active[4][4] = 0;
  t.drop_active[4][2] = 1;
  t.drop_timer[4][2] = 3;
  t.serpent_drop_count[4] = 1;
  auto before = m.screen();
  grow_serpent(g, 4);
  EXPECT_EQ(t.drop_active[4][2], 1);
  EXPECT_EQ(t.drop_timer[4][2], 3);
  EXPECT_EQ(t.serpent_drop_count[4], 1);
  EXPECT_EQ(m.screen(), before);
}

TEST(Growth, SegmentScreenReadsBackAlongTheRing) {
  TestMachine m;
  Game g(m);
  mark_ring(g, 5);
  // Head 2 makes the first step back wrap: 2 - 4 + 28 = 26 for segment 1, then 18 for segment 3
  // and 6 for segment 6.
  g.serpents.serpent_head[5] = 2;
  EXPECT_EQ(segment_screen(g, 5, 0), 1002);
  EXPECT_EQ(segment_screen(g, 5, 1), 1026);
  EXPECT_EQ(segment_screen(g, 5, 3), 1018);
  EXPECT_EQ(segment_screen(g, 5, 6), 1006);
}

TEST(Growth, CancelLayingClearsTheBusyFlagOfTheLayersSide) {
  // Either egg flag is enough to release the side's busy flag. With neither set, both busy flags
  // stay, so cancelling for a serpent that is not laying releases nothing.
  const struct {
    int s;
    bool waiting, laying;
    int enemy_busy, player_busy;  // after, both 1 before
  } cases[] = {
      {0, true, false, 1, 0},  {0, false, true, 1, 0}, {3, false, true, 0, 1},
      {5, true, true, 0, 1},   {6, true, false, 0, 1},  // serpent 6 counts as an enemy here
      {0, false, false, 1, 1}, {4, false, false, 1, 1}};
  for (const auto& c : cases) {
    TestMachine m;
    Game g(m);
    auto i = std::size_t(c.s);
    g.eggs.egg_waiting[i] = c.waiting;
    g.eggs.egg_laying[i] = c.laying;
    g.eggs.enemy_egg_busy = 1;
    g.eggs.player_egg_busy = 1;
    cancel_laying(g, c.s);
    EXPECT_EQ(g.eggs.egg_waiting[i], 0);
    EXPECT_EQ(g.eggs.egg_laying[i], 0);
    EXPECT_EQ(g.eggs.enemy_egg_busy, c.enemy_busy) << c.s;
    EXPECT_EQ(g.eggs.player_egg_busy, c.player_busy) << c.s;
  }
}

}  // namespace
