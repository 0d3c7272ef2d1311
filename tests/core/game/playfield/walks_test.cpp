// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/game/game.h"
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

// Serpent 0 in the cell above its gate with a cleared ring history, then its entry into the nest.
// Returns the y of the head stored at step k of the entry.
struct NestEntry {
  NestEntry(int length, int x, int y, std::uint8_t dir) : w(TWELVE_HOURS_NS) {
    w.stand(0, 7, 12);
    SerpentTable& t = w.g.serpents;
    t.serpent_length[0] = std::int16_t(length);
    t.serpent_x[0] = std::int16_t(x);
    t.serpent_y[0] = std::int16_t(y);
    t.serpent_dir[0] = dir;
    t.serpent_screen[0] = std::int16_t(anchor_of(7, 12, x, y) - (dir == DIR_RIGHT ? 1 : 0));
    t.serpent_head[0] = 0;
    t.ring_y[0].fill(-1);
  }
  // Every step of the entry up to its last two is stored, into the ring entries after 0.
  int y_at_step(int k) const { return w.g.serpents.ring_y[0][std::size_t((k + 1) % RING_SIZE)]; }
  static constexpr std::uint64_t TWELVE_HOURS_NS = 12ull * 3600 * 1000000000;
  Walker w;
};

TEST(Walks, IntoTheNestALongSerpentTurnsBackUpAndAShortOneStopsLow) {
  // Arriving from the left: five steps to the junction point, the turn down, and on down into
  // the gate cell until the gate closes behind it (length 3, from step 15) or until it turns
  // back up at step 17 for three more steps (length 7).
  struct Case {
    int length, calls;
    std::vector<std::pair<int, int>> y_at_step;
  };
  const Case cases[] = {
      {3, 25, {{4, 4}, {9, 14}, {14, 8}, {15, 8}, {22, 8}}},
      {7, 41, {{16, 12}, {17, 10}, {20, 4}, {21, 4}, {38, 4}}},
  };
  for (const Case& c : cases) {
    NestEntry e(c.length, 0, 4, DIR_RIGHT);
    load_serpent(e.w.g, 0);
    player_into_nest(e.w.g, 0);
    EXPECT_EQ(e.w.g.state.player_step_count, c.calls) << "length " << c.length;
    for (auto [k, y] : c.y_at_step)
      EXPECT_EQ(e.y_at_step(k), y) << "length " << c.length << " step " << k;
    const SerpentTable& t = e.w.g.serpents;
    EXPECT_EQ(t.serpent_row[0], 8);
    EXPECT_EQ(t.serpent_y[0], 4) << "set up in the gate cell whatever the walk left";
    EXPECT_EQ(t.serpent_dir[0], DIR_UP);
  }
}

TEST(Walks, HeadingUpAboveTheGateTheSerpentStandsThroughItsEntry) {
  // Just out of its nest at the level's end: the way down is a reversal, which the steering
  // refuses at every try; the head stops at the junction point and stays there.
  NestEntry e(3, 10, 8, DIR_UP);
  try {
    walk_home(e.w.g, 0);
  } catch (const RunEnded&) {
    FAIL() << "the entry never ended";
  }
  EXPECT_EQ(e.y_at_step(0), 6);
  for (int k = 1; k <= 22; ++k) EXPECT_EQ(e.y_at_step(k), 4) << "step " << k;
  const SerpentTable& t = e.w.g.serpents;
  EXPECT_EQ(t.serpent_col[0], 12);
  EXPECT_EQ(t.serpent_row[0], 8);
  EXPECT_EQ(t.serpent_dir[0], DIR_UP);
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
