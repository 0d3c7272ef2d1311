// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "core/game/game.h"
#include "core/game/playfield/head_fixture.h"
#include "support/test_support.h"

namespace {

// Shorthand for a serpent of length 3. The eighth argument selects the fixture's overload, so this
// does not call itself.
void put_head(Game& g, int s, int col, int row, int x, int y, std::uint8_t dir) {
  put_head(g, s, col, row, x, y, dir, 3);
}

// The player past its entry, with a request.
void request(Game& g, std::uint8_t want, int pending = 1) {
  g.serpents.serpent_want_dir[0] = want;
  g.serpents.serpent_turn_pending[0] = std::int16_t(pending);
  // The first seven calls of player_step only wait at the entrance; with the count already at 7
  // the next call moves the head. A test of the wait has to reset the count after calling this.
  g.state.player_step_count = 7;
}

// A snapshot of where a head is and which way it faces, so that one comparison covers all five
// values.
struct Head {
  int col, row, x, y;
  std::uint8_t dir;
};
Head head_of(const Game& g, int s) {
  const SerpentTable& t = g.serpents;
  auto i = std::size_t(s);
  return {t.serpent_col[i], t.serpent_row[i], t.serpent_x[i], t.serpent_y[i], t.serpent_dir[i]};
}
bool operator==(const Head& a, const Head& b) {
  return a.col == b.col && a.row == b.row && a.x == b.x && a.y == b.y && a.dir == b.dir;
}
// GoogleTest uses this to print a Head when a comparison fails; otherwise it would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Head& h) {
  return os << "col " << h.col << " row " << h.row << " x " << h.x << " y " << h.y << " dir "
            << char(h.dir);
}

// Each maze gets 4000 steps with random requests, and the rules that tie position, anchor, walls
// and ring together are checked after every step. The generator is seeded from the maze number, so
// a failing step can be repeated.
TEST(Navigation, AnchorFollowsThePositionOverRandomPlayerWalksInEveryMaze) {
  const std::uint8_t letters[4] = {'a', 'z', 'k', 'l'};
  for (int maze = 0; maze < MAZE_COUNT; ++maze) {
    TestMachine m;
    Game g(m);
    g.state.maze_number = std::uint8_t(maze);
    auto region = playable_region(g);
    // Starts in row 7, column 0, the cell from which playable_region was filled, so the walk must
    // stay inside that region.
    put_head(g, 0, 0, 7, 8, 4, 'a');
    request(g, 'a', 0);
    std::mt19937 rng(1234u + unsigned(maze));
    int moved = 0, turns = 0;
    for (int step = 0; step < 4000; ++step) {
      // About one step in five brings a new request, and about one in eight of those is stored
      // without being pending.
      if (rng() % 5 == 0) request(g, letters[rng() % 4], rng() % 8 != 0);
      std::uint8_t before = g.serpents.serpent_dir[0];
      std::int16_t head = g.serpents.serpent_head[0];
      player_step(g);
      Head h = head_of(g, 0);
      ASSERT_EQ(g.serpents.serpent_screen[0], expected_anchor(h.col, h.row, h.x, h.y, h.dir))
          << "maze " << maze << " step " << step << ": " << h;
      // A cell is 24 by 16 pixels and a step is 2, so offsets are even and end at 22 and 14; the
      // next step carries into the neighbouring cell.
      ASSERT_TRUE(h.x % 2 == 0 && h.x >= 0 && h.x <= 22 && h.y % 2 == 0 && h.y >= 0 && h.y <= 14)
          << h;
      ASSERT_TRUE(h.row >= 0 && h.row < MAZE_ROWS && h.col >= 0 && h.col < MAZE_COLS) << h;
      ASSERT_TRUE(region[std::size_t(h.row * MAZE_COLS + h.col)]) << "maze " << maze << ": " << h;
      ASSERT_EQ(g.serpents.serpent_cell_type[0], maze_cell(g, h.row, h.col)) << h;
      // A completed step advances the ring head by one, wrapping at RING_SIZE, and the new entry
      // must hold the same anchor and cell as the serpent. A blocked step must add no entry, or
      // the body would gain a segment without moving.
      if (g.state.step_made) {
        ++moved;
        ASSERT_EQ(g.serpents.serpent_head[0], (head + 1) % RING_SIZE);
        auto e = std::size_t(g.serpents.serpent_head[0]);
        ASSERT_EQ(g.serpents.ring_screen[0][e], g.serpents.serpent_screen[0]);
        ASSERT_EQ(g.serpents.ring_cell[0][e], 100 * (h.row + 1) + h.col);
      } else {
        ASSERT_EQ(g.serpents.serpent_head[0], head);
      }
      turns += h.dir != before;
    }
    // The walk went somewhere: it moved most of the time and turned often.
    EXPECT_GT(moved, 2000) << maze;
    EXPECT_GT(turns, 100) << maze;
  }
}

TEST(Navigation, PendingTurnWaitsForAJunctionThatAllowsIt) {
  // Moving left at x 14 with "a" pending in an open cell: 12, 10, 8, then up to y 2.
  {
    TestMachine m;
    Game g(m);
    // Walls are set before put_head, which loads the cell's walls into the serpent through
    // enter_cell.
    maze_cell(g, 5, 6) = 0;
    put_head(g, 0, 6, 5, 14, 4, 'k');
    request(g, 'a');
    for (int x : {12, 10, 8}) {
      player_step(g);
      EXPECT_EQ(head_of(g, 0), (Head{6, 5, x, 4, 'k'}));
      EXPECT_EQ(g.serpents.serpent_turn_pending[0], 1);
    }
    player_step(g);
    EXPECT_EQ(head_of(g, 0), (Head{6, 5, 8, 2, 'a'}));
    EXPECT_EQ(g.serpents.serpent_turn_pending[0], 0);
    EXPECT_EQ(g.serpents.serpent_turned[0], 1);
  }
  // Upper side walled: on into the next cell, up there at its x 8. Walled above and ahead as
  // well: stop at x 8 with the request still pending and nothing recorded.
  for (bool open_above_next : {true, false}) {
    TestMachine m;
    Game g(m);
    maze_cell(g, 5, 6) = 1 | 4;  // walls up and down
    // Wall bits are 1 up, 2 right, 4 down and 8 left. With 4 alone the way up is open; with 13
    // only the side the head came in by is left.
    maze_cell(g, 5, 5) = open_above_next ? 4 : 1 | 4 | 8;
    put_head(g, 0, 6, 5, 8, 4, 'k');
    request(g, 'a');
    // Four steps take x from 8 to 0, the fifth enters column 5 at x 22, and seven more reach x 8.
    for (int i = 0; i < 12; ++i) player_step(g);  // x 8 of column 6 to x 8 of column 5
    EXPECT_EQ(head_of(g, 0), (Head{5, 5, 8, 4, 'k'}));
    // Taken after the head has arrived, so the checks below cover the blocked step alone.
    std::int16_t head = g.serpents.serpent_head[0];
    std::int16_t count = g.state.player_step_count;
    player_step(g);
    if (open_above_next) {
      EXPECT_EQ(head_of(g, 0), (Head{5, 5, 8, 2, 'a'}));
    } else {
      EXPECT_EQ(head_of(g, 0), (Head{5, 5, 8, 4, 'k'}));
      EXPECT_EQ(g.state.step_made, 0);
      EXPECT_EQ(g.serpents.serpent_turn_pending[0], 1);
      EXPECT_EQ(g.serpents.serpent_head[0], head);
      EXPECT_EQ(g.state.player_step_count, count);
    }
  }
}

TEST(Navigation, WithoutARequestAWallStopsTheSerpentAtItsJunctionPoint) {
  struct Case {
    std::uint8_t dir;
    int x, y, stop_x, stop_y;
    std::uint8_t walls;
  };
  // The stopping point depends on the direction: x 8 going left, x 10 going right, y 4 going up or
  // down. Each cell has a wall only on the side ahead.
  const Case cases[] = {
      {'k', 20, 4, 8, 4, 8}, {'l', 0, 4, 10, 4, 2}, {'a', 8, 14, 8, 4, 1}, {'z', 10, 0, 10, 4, 4}};
  for (const Case& c : cases) {
    TestMachine m;
    Game g(m);
    maze_cell(g, 4, 4) = c.walls;
    put_head(g, 0, 4, 4, c.x, c.y, c.dir);
    request(g, c.dir, 0);
    // The longest run needs six steps, from x 20 to 8, so the last of the twelve calls is always a
    // blocked one.
    for (int i = 0; i < 12; ++i) player_step(g);
    EXPECT_EQ(head_of(g, 0), (Head{4, 4, c.stop_x, c.stop_y, c.dir})) << c.dir;
    EXPECT_EQ(g.state.step_made, 0) << c.dir;
  }
}

TEST(Navigation, ReversalsAreMadeAtOnceAnywhere) {
  struct Case {
    std::uint8_t dir, want;
    int x, y;
    Head after;
    // The anchor lies one byte left of the head's pixel when moving right and one two-row step up
    // when moving down. Turning from down to up also moves the head 2 pixels up, and the two
    // shifts of 80 bytes cancel.
    int anchor_change;
  };
  const Case cases[] = {
      {'k', 'l', 14, 4, {3, 3, 14, 4, 'l'}, -1},  // sideways: in place, anchor one byte over
      {'l', 'k', 6, 4, {3, 3, 6, 4, 'k'}, +1},
      {'z', 'a', 8, 10, {3, 3, 8, 8, 'a'}, 0},  // vertical: 2 pixels back, anchor stays
      {'a', 'z', 10, 10, {3, 3, 10, 12, 'z'}, 0},
      {'a', 'z', 8, 14, {3, 4, 8, 0, 'z'}, 0},  // back out into the cell it came from
  };
  for (const Case& c : cases) {
    TestMachine m;
    Game g(m);
    maze_cell(g, 3, 3) = 15;  // no wall is tested
    // Matters for the last case, which backs from y 14 into row 4 at y 0 although both cells have
    // a wall between them.
    maze_cell(g, 4, 3) = 1;
    put_head(g, 0, 3, 3, c.x, c.y, c.dir);
    request(g, c.want);
    std::int16_t anchor = g.serpents.serpent_screen[0];
    player_step(g);
    EXPECT_EQ(head_of(g, 0), c.after) << c.dir;
    EXPECT_EQ(g.serpents.serpent_screen[0] - anchor, c.anchor_change) << c.dir;
    EXPECT_EQ(g.serpents.serpent_turn_pending[0], 0);
    EXPECT_EQ(g.state.step_made, 1);
  }
}

TEST(Navigation, CrossingIntoEachNeighbourRefreshesTheWalls) {
  struct Case {
    std::uint8_t dir;
    int x, y;
    Head after;
  };
  const Case cases[] = {{'k', 0, 4, {4, 5, 22, 4, 'k'}},
                        {'l', 22, 4, {6, 5, 0, 4, 'l'}},
                        {'z', 8, 14, {5, 6, 8, 0, 'z'}},
                        {'a', 10, 0, {5, 4, 10, 14, 'a'}}};
  for (const Case& c : cases) {
    TestMachine m;
    Game g(m);
    maze_cell(g, 5, 5) = 0;
    // Each neighbour has three walls and a different open side, while the cell being left has
    // none, so walls kept from the old cell or read from the wrong one show up.
    for (auto [r, col, type] : {std::array{5, 4, 7}, {5, 6, 13}, {6, 5, 14}, {4, 5, 11}})
      maze_cell(g, r, col) = std::uint8_t(type);
    put_head(g, 0, 5, 5, c.x, c.y, c.dir);
    request(g, c.dir, 0);
    player_step(g);
    EXPECT_EQ(head_of(g, 0), c.after) << c.dir;
    std::uint8_t type = maze_cell(g, c.after.row, c.after.col);
    EXPECT_EQ(g.serpents.serpent_cell_type[0], type);
    // The cell type holds left, down, right and up in bits 3 to 0; type 7, for example, is open
    // only on the left.
    EXPECT_EQ(g.serpents.serpent_wall_left[0], (type >> 3) & 1);
    EXPECT_EQ(g.serpents.serpent_wall_down[0], (type >> 2) & 1);
    EXPECT_EQ(g.serpents.serpent_wall_right[0], (type >> 1) & 1);
    EXPECT_EQ(g.serpents.serpent_wall_up[0], type & 1);
    EXPECT_EQ(g.serpents.serpent_screen[0],
              expected_anchor(c.after.col, c.after.row, c.after.x, c.after.y, c.dir));
  }
}

TEST(Navigation, AHeadThatLeavesTheGridFindsItsCellWalledAllRound) {
  // Opened edge cells let the head cross the boundary; outside it must not read some other
  // cell of the table.
  struct Case {
    int col, row, x, y;
    std::uint8_t dir;
    int out_col, out_row;
  };
  const Case cases[] = {{0, 5, 0, 4, DIR_LEFT, -1, 5},
                        {12, 5, 22, 4, DIR_RIGHT, 13, 5},
                        {5, 0, 10, 0, DIR_UP, 5, -1},
                        {5, 10, 8, 14, DIR_DOWN, 5, 11}};
  for (const Case& c : cases) {
    TestMachine m;
    Game g(m);
    // With every cell open, a lookup that wrapped round would give 0 instead of 15. Row 5, column
    // -1 would be index 5 * 13 - 1 = 64, which is row 4, column 12.
    for (auto& cell : g.maze.maze_cells) cell = 0;
    put_head(g, 0, c.col, c.row, c.x, c.y, c.dir);
    request(g, c.dir, 0);
    player_step(g);
    const SerpentTable& t = g.serpents;
    EXPECT_EQ(t.serpent_col[0], c.out_col) << c.dir;
    EXPECT_EQ(t.serpent_row[0], c.out_row) << c.dir;
    EXPECT_EQ(t.serpent_cell_type[0], 15) << c.dir;
    EXPECT_EQ(t.serpent_wall_left[0] + t.serpent_wall_down[0] + t.serpent_wall_right[0] +
                  t.serpent_wall_up[0],
              4)
        << c.dir;
  }
}

TEST(Navigation, FirstStepFromBelowTheNestEntersRowTen) {
  TestMachine m;
  Game g(m);
  g.state.current_serpent = 0;
  place_player_kind(g, 0);
  request(g, 'a');
  player_step(g);
  EXPECT_EQ(head_of(g, 0), (Head{10, 10, 8, 12, 'a'}));
  EXPECT_EQ(g.serpents.serpent_screen[0], 7903 - 80);
  EXPECT_EQ(g.serpents.serpent_cell_type[0], 13);
}

TEST(Navigation, PlayerStepCountsEntryCallsAndCompletedSteps) {
  TestMachine m;
  Game g(m);
  maze_cell(g, 5, 5) = 0;
  put_head(g, 0, 5, 5, 8, 10, 'a');
  request(g, 'a', 0);
  // Has to come after request, which sets the count to 7 and would skip the wait.
  g.state.player_step_count = 0;
  for (int i = 1; i <= 7; ++i) {
    player_step(g);
    EXPECT_EQ(g.state.player_step_count, i);
    EXPECT_EQ(g.serpents.serpent_y[0], 10);  // waits at the entrance
  }
  // The eighth call is the first to move the head, and it still adds one to the count.
  player_step(g);
  EXPECT_EQ(g.serpents.serpent_y[0], 8);
  EXPECT_EQ(g.state.player_step_count, 8);
}

TEST(Navigation, EnemySkipBonusRisesWhenTheMoveCountEndsIn4095) {
  // 4095, 8191 and 32767 all leave 4095 when divided by 4096. The low twelve bits of -1 and -4097
  // are all set too, so a bit mask would accept them, but their signed remainder is -1.
  const struct {
    std::int16_t move_count;
    int bonus;
  } cases[] = {{4094, 0},  {4095, 1}, {4096, 0},  {8191, 1},
               {32767, 1}, {-1, 0},   {-4097, 0}, {-2, 0}};  // negative: never
  for (auto c : cases) {
    for (bool walled : {false, true}) {  // whether or not the serpent moves
      TestMachine m;
      Game g(m);
      // The head stands at y 4, where a wall above stops it, so the same count is tried with and
      // without a completed step.
      maze_cell(g, 5, 5) = walled ? 1 : 0;
      put_head(g, 0, 5, 5, 8, 4, 'a');
      request(g, 'a', 0);
      g.state.move_count = c.move_count;
      player_step(g);
      EXPECT_EQ(g.state.step_made, walled ? 0 : 1);
      EXPECT_EQ(g.state.enemy_skip_bonus, c.bonus) << c.move_count;
    }
  }
}

TEST(Navigation, StoreRecordsTheStepAndLeavesTheRequestAlone) {
  TestMachine m;
  Game g(m);
  SerpentTable& t = g.serpents;
  // 27 is the last of the 28 ring entries, so the stored step must wrap to entry 0.
  t.serpent_head[4] = 27;
  // The table and the working copy hold different requests on purpose: if store_serpent copied "z"
  // and 0 back, a key that arrived during the step would be lost.
  t.serpent_want_dir[4] = 'k';
  t.serpent_turn_pending[4] = 1;
  g.cur = {.cur_x = 6,
           .cur_y = 4,
           .cur_screen = 1234,
           .cur_cell_type = 9,
           .cur_col = 7,
           .cur_row = 10,
           .cur_wall_left = 1,
           .cur_wall_down = 0,
           .cur_wall_right = 0,
           .cur_wall_up = 1,
           .cur_turn_pending = 0,
           .cur_turned = 1,
           .cur_head = 27,
           .cur_dir = 'l',
           .cur_want_dir = 'z'};
  store_serpent(g, 4);
  EXPECT_EQ(t.serpent_head[4], 0);
  EXPECT_EQ(t.ring_screen[4][0], 1234);
  // Row 10, column 7 is coded as 100 * (10 + 1) + 7.
  EXPECT_EQ(t.ring_cell[4][0], 1107);
  EXPECT_EQ(t.ring_x[4][0], 6);
  EXPECT_EQ(t.ring_y[4][0], 4);
  EXPECT_EQ(t.ring_dir[4][0], 'l');
  // Segment 0 is the head, so looking it up through the ring must give the anchor just stored.
  EXPECT_EQ(segment_screen(g, 4, 0), t.serpent_screen[4]);
  EXPECT_EQ(t.serpent_cell_type[4], 9);
  EXPECT_EQ(t.serpent_wall_left[4], 1);
  EXPECT_EQ(t.serpent_wall_right[4], 0);
  EXPECT_EQ(t.serpent_wall_up[4], 1);
  EXPECT_EQ(t.serpent_turned[4], 1);
  EXPECT_EQ(t.serpent_want_dir[4], 'k');
  EXPECT_EQ(t.serpent_turn_pending[4], 1);
}

}  // namespace
