// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "game/game.h"
#include "support/test_support.h"

namespace {

struct Walker {
  explicit Walker(std::optional<std::uint64_t> stop_after_ns = std::nullopt)
      : m({}, stop_after_ns), g(m) {
    g.state.random_seed = 7;
    toggle_colour_set(g);
    draw_maze(g);
  }
  // Serpent i of the player kind standing in (row, column), length 3, facing up.
  void stand(int i, int row, int column) {
    g.state.current_serpent = std::int16_t(i);
    g.serpents.serpent_length[i] = 3;
    g.serpents.serpent_dir[i] = 'a';
    g.serpents.ring_dir[i][0] = 'a';
    g.cur.cur_col = std::int16_t(column);
    g.cur.cur_row = std::int16_t(row);
    place_in_cell(g, 4);
    enter_cell(g, i);
  }
  TestMachine m;
  Game g;
};

TEST(Walks, ThePlayerWalksHomeAndEndsInTheGateCell) {
  Walker w;
  w.stand(0, 1, 1);
  walk_home(w.g, 0);
  const SerpentTable& t = w.g.serpents;
  EXPECT_EQ(t.serpent_col[0], 12);
  EXPECT_EQ(t.serpent_row[0], 8);
  EXPECT_EQ(t.serpent_y[0], 4);
  EXPECT_EQ(t.serpent_dir[0], 'a');
  EXPECT_GT(w.g.state.move_count, 20) << "it walked there step by step";
}

TEST(Walks, AWalkThatCannotArriveEndsAfterItsStepLimit) {
  // 100 000 steps take about 4 hours of emulated time; a walk still going after 12 has run past
  // its limit, and the machine ends it there rather than let the test run on.
  constexpr std::uint64_t TWELVE_HOURS_NS = 12ull * 3600 * 1000000000;
  Walker w(TWELVE_HOURS_NS);
  // Wall the target cell in: the steering can never reach it.
  maze_cell(w.g, 7, 12) = 15;
  maze_cell(w.g, 6, 12) |= 4;
  maze_cell(w.g, 7, 11) |= 2;
  w.stand(0, 1, 1);
  try {
    walk_home(w.g, 0);
  } catch (const RunEnded&) {
    FAIL() << "the walk went on past 100 000 steps";
  }
  // Every step of the walk counts one move; the 16-bit counter keeps the steps modulo 65 536.
  EXPECT_EQ(std::uint16_t(w.g.state.move_count), std::uint16_t(100000));
  EXPECT_EQ(w.g.serpents.serpent_col[0], 12);
  EXPECT_EQ(w.g.serpents.serpent_row[0], 8) << "the nest entry still sets it up for the next level";
}

TEST(Walks, EggsMetOnAWalkScoreButNeverGrow) {
  Walker w;
  w.stand(0, 3, 3);
  w.g.eggs.egg_present[4] = 1;
  w.g.eggs.egg_cell[4] = cell_code(3, 3);
  w.g.serpents.serpent_dir[0] = 'z';
  w.g.serpents.ring_cell[0][std::size_t(w.g.serpents.serpent_head[0])] = cell_code(3, 3);
  w.g.state.egg_growth_enabled = 1;
  walk_eat_eggs(w.g);
  EXPECT_EQ(w.g.eggs.egg_present[4], 0);
  EXPECT_EQ(w.g.serpents.serpent_length[0], 3);
  EXPECT_EQ(w.g.state.egg_growth_enabled, 1);
  EXPECT_EQ(w.g.state.score_units, 150);
}

TEST(Walks, TheQueueTailSlidesOntoTheMiddleSegment) {
  Walker w;
  SerpentTable& t = w.g.serpents;
  w.g.state.current_serpent = 1;
  t.serpent_length[1] = 3;
  t.serpent_head[1] = 10;
  for (int e = 0; e < RING_SIZE; ++e) {
    t.ring_screen[1][std::size_t(e)] = std::int16_t(1000 + e);
    t.ring_cell[1][std::size_t(e)] = std::int16_t(500 + e);
  }
  settle_queue_tail(w.g, 0);
  // The tail entry, (10 + 20) mod 28 = 2, now holds what entry 6 held: the middle segment.
  EXPECT_EQ(t.ring_screen[1][2], 1006);
  EXPECT_EQ(t.ring_cell[1][2], 502) << "the cell code stays";
}

}  // namespace
