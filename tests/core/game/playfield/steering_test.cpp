// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "core/game/game.h"
#include "core/game/playfield/head_fixture.h"
#include "support/test_support.h"

namespace {

// Checks how a serpent picks its direction and moves through a maze cell, from the ranked list of
// directions up to long walks through whole mazes. Each scenario builds a fresh machine and game,
// sets walls and positions, runs a step function and compares the result. Tests of enemy_step read
// the outcome from the serpent table, while those of steer_step and step_until_moved call
// load_serpent first and read g.cur. Directions are the bytes 'a' up, 'z' down, 'k' left and 'l'
// right; the wall bits of a cell are 1 up, 2 right, 4 down and 8 left.
void put_head(Game& g, int s, int col, int row, int x, int y, std::uint8_t dir) {
  put_head(g, s, col, row, x, y, dir, 5);
}

std::string list_of(const Game& g) {
  return std::string(g.cur.cur_try_dirs.begin(), g.cur.cur_try_dirs.end());
}

// Expects one of the four direction bytes; 'l' has no case of its own and reaches the default.
std::uint8_t opposite(std::uint8_t d) {
  switch (d) {
    case 'a': return 'z';
    case 'z': return 'a';
    case 'k': return 'l';
    default: return 'k';
  }
}

TEST(Steering, PreferencesRankTheDirectionsTowardsTheTarget) {
  const struct {
    int col, target_col, row, target_row;
    const char* list;
  } cases[] = {
      {3, 5, 4, 5, "lzak"},  // two left of and one above the target
      {6, 6, 2, 2, "aklz"},  // on the target cell
      {3, 4, 4, 5, "zlka"},  // equal distances: the vertical axis first
      {9, 2, 6, 6, "kazl"},  // on the target's row: "a" counts as towards
      {4, 4, 9, 1, "aklz"},  // on its column: "k" counts as towards
      {2, 5, 9, 1, "alkz"}, {8, 1, 1, 3, "kzal"},
  };
  // The axis with the larger distance leads and its opposite comes last, with the other axis in
  // between. From column 3, row 4 to column 5, row 5 the distances are 2 and 1, so 'l' leads, 'z'
  // follows, then their opposites 'a' and 'k'.
  for (const auto& c : cases) {
    TestMachine m;
    Game g(m);
    // Both columns are passed before both rows, not as two (column, row) pairs.
    make_preferences(g, std::int16_t(c.col), std::int16_t(c.target_col), std::int16_t(c.row),
                     std::int16_t(c.target_row));
    EXPECT_EQ(list_of(g), c.list) << c.col << "," << c.row << " to " << c.target_col << ","
                                  << c.target_row;
  }
  TestMachine m;
  Game g(m);
  // Same position and target as the first case above, but here the start cell comes from the
  // serpent table.
  g.serpents.serpent_col[4] = 3;
  g.serpents.serpent_row[4] = 4;
  prefer_towards(g, 4, 5, 5);
  EXPECT_EQ(list_of(g), "lzak");
}

TEST(Steering, EnemiesGoForTheFrogFromLevelTenWhenNotLongerThanThePlayer) {
  const struct {
    int level, enemy_length, player_length;
    bool frog;
  } cases[] = {{9, 5, 5, false}, {9, 5, 7, false}, {10, 5, 4, false}, {10, 5, 5, true},
               {10, 5, 6, true}, {20, 7, 7, true}, {20, 7, 6, false}};
  for (const auto& c : cases) {
    TestMachine m;
    Game g(m);
    g.state.level_number = std::uint8_t(c.level);
    maze_cell(g, 5, 5) = 0;
    put_head(g, 4, 5, 5, 8, 6, 'a');
    g.serpents.serpent_length[4] = std::int16_t(c.enemy_length);
    g.serpents.serpent_length[0] = std::int16_t(c.player_length);
    // Player and frog are placed so that their lists differ, which lets the list alone reveal the
    // chosen target. From (5, 5) the player is 2 right and 1 down.
    g.serpents.serpent_col[0] = 7;  // the player: "lzak"
    g.serpents.serpent_row[0] = 6;
    // Frog coordinates are one higher than cell coordinates, so 4 means cell 3. It is 2 up and 2
    // left of the enemy, and the tie puts the vertical axis first.
    g.frog.frog_col = 4;  // the frog at cell (3, 3): "aklz"
    g.frog.frog_row = 4;
    enemy_step(g, 4);
    EXPECT_EQ(list_of(g), c.frog ? "aklz" : "lzak")
        << c.level << " " << c.enemy_length << " " << c.player_length;
  }
}

TEST(Steering, TheRandomDrawPicksWhereInTheListTheEnemyStarts) {
  // At an open crossroads every direction but the reverse can be taken, so the one taken
  // shows where the list was entered.
  for (int level : {0, 5, 20, 40}) {
    for (std::uint16_t seed = 0; seed < 1400; seed = std::uint16_t(seed + 7)) {
      TestMachine m;
      Game g(m);
      g.state.level_number = std::uint8_t(level);
      g.state.random_seed = seed;
      maze_cell(g, 5, 5) = 0;
      put_head(g, 3, 5, 5, 8, 4, 'a');
      g.serpents.serpent_col[0] = 7;  // "lzak"
      g.serpents.serpent_row[0] = 6;
      // The expected draw is made on a copy, since enemy_step advances the seed held in the game.
      std::uint16_t copy = seed;
      int r = next_random(copy) % 140;
      // Levels above 20 count as 20. At level 5 the limit is 20: a draw of 20 enters at the front,
      // while 21 enters at index 21 % 4 = 1, which is 'z'. That reverses the upward heading, so
      // the next entry, 'a', is expected.
      std::size_t k = std::min(level, 20) * 4 >= r ? 0 : std::size_t(r % 4);
      const std::string list = "lzak";
      std::uint8_t expect = list[k] == 'z' ? list[(k + 1) % 4] : list[k];
      enemy_step(g, 3);
      EXPECT_EQ(g.serpents.serpent_dir[3], expect) << "level " << level << " seed " << seed;
      // The seed must end where a single draw leaves it, so an extra draw inside the step would
      // fail here.
      EXPECT_EQ(g.state.random_seed, copy);
    }
  }
}

TEST(Steering, AnEnemyNeverReversesEvenWithThePlayerBehindIt) {
  for (std::uint16_t seed : {1, 99, 4242}) {
    TestMachine m;
    Game g(m);
    g.state.random_seed = seed;
    for (int c = 2; c <= 9; ++c) maze_cell(g, 5, c) = 1 | 4;  // a corridor, open left and right
    put_head(g, 4, 3, 5, 0, 4, 'l');
    // With the player to the left, the reverse 'k' ranks first and 'l' last, and the walls rule
    // out the other two.
    g.serpents.serpent_col[0] = 1;
    g.serpents.serpent_row[0] = 5;
    for (int i = 0; i < 20; ++i) {
      enemy_step(g, 4);
      ASSERT_EQ(g.serpents.serpent_dir[4], 'l') << i;
    }
    // Twenty steps of 2 pixels make 40: 24 to cross into column 4 and 16 more inside it.
    EXPECT_EQ(g.serpents.serpent_col[4], 4);
    EXPECT_EQ(g.serpents.serpent_x[4], 16);
  }
}

TEST(Steering, ACornerOpenOnlyToTheRightIsTakenEvenWhenRightComesLast) {
  for (std::uint16_t seed = 0; seed < 40; ++seed) {
    TestMachine m;
    Game g(m);
    g.state.random_seed = seed;
    maze_cell(g, 5, 5) = 8 | 4;  // open up (where it came from) and right
    put_head(g, 3, 5, 5, 8, 0, 'z');
    g.serpents.serpent_col[0] = 1;  // "kzal"
    g.serpents.serpent_row[0] = 6;
    // Two steps bring y from 0 to 4, the junction point, and the third turns right, taking x from
    // 8 to 10. There 'k' and 'z' are walled and 'a' is the reverse, which leaves 'l'.
    for (int i = 0; i < 3; ++i) enemy_step(g, 3);
    EXPECT_EQ(list_of(g), "kzal");
    EXPECT_EQ(g.serpents.serpent_dir[3], 'l') << seed;
    EXPECT_EQ(g.serpents.serpent_x[3], 10);
    EXPECT_EQ(g.serpents.serpent_y[3], 4);
    EXPECT_EQ(g.serpents.serpent_screen[3], expected_anchor(5, 5, 10, 4, 'l'));
  }
}

TEST(Steering, ATurnIsNotFollowedByAnotherAtTheSameJunction) {
  TestMachine m;
  Game g(m);
  maze_cell(g, 5, 5) = 0;
  put_head(g, 3, 5, 5, 10, 4, 'z');
  load_serpent(g, 3);
  g.cur.cur_want_dir = 'k';
  g.state.step_made = 1;
  steer_step(g);
  EXPECT_EQ(g.cur.cur_dir, 'k');
  EXPECT_EQ(g.cur.cur_x, 8);  // the junction point for moving left
  EXPECT_EQ(g.cur.cur_turned, 1);
  // The cell has no walls, so only the turn just made can keep the serpent from going up.
  g.cur.cur_want_dir = 'a';
  steer_step(g);
  EXPECT_EQ(g.cur.cur_dir, 'k');
  EXPECT_EQ(g.cur.cur_x, 6);
  EXPECT_EQ(g.cur.cur_turned, 0);  // cleared by the straight step
  // The reverse is refused at a junction point, turned or not; elsewhere it runs straight on.
  for (int turned : {0, 1}) {
    put_head(g, 3, 5, 5, 8, 4, 'k');
    load_serpent(g, 3);
    g.cur.cur_turned = std::int16_t(turned);
    g.cur.cur_want_dir = 'l';
    // Set beforehand so that the 0 expected below shows that steer_step itself cleared it.
    g.state.step_made = 1;
    steer_step(g);
    EXPECT_EQ(g.state.step_made, 0);
    EXPECT_EQ(g.cur.cur_x, 8);
  }
  // x = 14 is off the junction point at 8, so the wanted reverse has no effect and the head goes 2
  // pixels further left.
  put_head(g, 3, 5, 5, 14, 4, 'k');
  load_serpent(g, 3);
  g.cur.cur_want_dir = 'l';
  g.state.step_made = 1;
  steer_step(g);
  EXPECT_EQ(g.state.step_made, 1);
  EXPECT_EQ(g.cur.cur_x, 12);
}

TEST(Steering, ASerpentShutInOnAllSidesStaysPut) {
  TestMachine m;
  Game g(m);
  maze_cell(g, 5, 5) = 15;
  put_head(g, 5, 5, 5, 8, 4, 'a');
  g.serpents.serpent_turned[5] = 1;
  // An arbitrary ring index; finding it unchanged shows that no new head entry was stored.
  g.serpents.serpent_head[5] = 9;
  std::int16_t anchor = g.serpents.serpent_screen[5];
  enemy_step(g, 5);
  EXPECT_EQ(g.serpents.serpent_head[5], 9);
  EXPECT_EQ(g.serpents.serpent_screen[5], anchor);
  EXPECT_EQ(g.serpents.serpent_y[5], 4);

  load_serpent(g, 5);
  // The retrying call must also return when no try can succeed, reporting this through step_made.
  g.cur.cur_want_dir = 'a';
  step_until_moved(g);
  EXPECT_EQ(g.state.step_made, 0);
  EXPECT_EQ(g.cur.cur_y, 4);

  // Held back only by its turn flag, it takes the turn on the second try.
  maze_cell(g, 5, 5) = 1;
  put_head(g, 5, 5, 5, 8, 4, 'a');
  load_serpent(g, 5);
  // Only the top is walled now, so going straight on is impossible and the right is open.
  g.cur.cur_want_dir = 'l';
  step_until_moved(g);
  EXPECT_EQ(g.state.step_made, 1);
  EXPECT_EQ(g.cur.cur_dir, 'l');
  EXPECT_EQ(g.cur.cur_x, 10);
}

TEST(Steering, EnemiesKeepToThePlayableRegionOfEveryMazeAndNeverStall) {
  for (int maze = 0; maze < MAZE_COUNT; ++maze) {
    TestMachine m;
    Game g(m);
    g.state.maze_number = std::uint8_t(maze);
    g.state.level_number = std::uint8_t(maze);  // frog targets from maze 10 on
    g.state.random_seed = std::uint16_t(777 + maze);
    // The value 10 walls left and right and leaves up and down open. Both gates are opened before
    // the region is computed, and the nest must still be outside it.
    maze_cell(g, 8, 0) = 10;  // gates open
    maze_cell(g, 8, 12) = 10;
    auto region = playable_region(g);
    std::array<int, MAZE_CELLS> cells{};
    int count = 0;
    for (int i = 0; i < MAZE_CELLS; ++i)
      if (region[std::size_t(i)]) cells[std::size_t(count++)] = i;
    EXPECT_FALSE(region[8 * MAZE_COLS]) << "the enemy nest is outside";

    g.state.current_serpent = 3;
    // Equal lengths satisfy the frog rule's length condition, leaving the level to decide the
    // target.
    g.serpents.serpent_length[3] = 5;
    g.serpents.serpent_length[0] = 5;
    g.serpents.serpent_dir[3] = 'a';
    g.serpents.ring_dir[3][0] = 'a';
    // Starts just above the nest cell at row 8, facing up. place_in_cell works from g.cur and the
    // current serpent, so these are set first.
    g.cur.cur_col = 0;
    g.cur.cur_row = 7;
    place_in_cell(g, 4);
    // A fixed seed for each maze makes a failing walk repeatable.
    std::mt19937 rng(99u + unsigned(maze));
    std::array<int, 4> dirs_seen{};
    for (int step = 0; step < 5000; ++step) {
      // New targets every 200 steps give 25 pairs per maze and keep the enemy from settling around
      // one spot.
      if (step % 200 == 0) {
        int p = cells[rng() % unsigned(count)], f = cells[rng() % unsigned(count)];
        g.serpents.serpent_col[0] = std::int16_t(p % MAZE_COLS);
        g.serpents.serpent_row[0] = std::int16_t(p / MAZE_COLS);
        g.frog.frog_col = std::int16_t(f % MAZE_COLS + 1);
        g.frog.frog_row = std::int16_t(f / MAZE_COLS + 1);
      }
      // Direction and head index are saved first because the step overwrites both in the table.
      std::uint8_t before = g.serpents.serpent_dir[3];
      std::int16_t head = g.serpents.serpent_head[3];
      enemy_step(g, 3);
      const SerpentTable& t = g.serpents;
      int col = t.serpent_col[3], row = t.serpent_row[3], x = t.serpent_x[3], y = t.serpent_y[3];
      std::uint8_t dir = t.serpent_dir[3];
      // One ring entry per step, wrapping to 0 after the last, is what proves that the enemy did
      // not stall.
      ASSERT_EQ(t.serpent_head[3], (head + 1) % RING_SIZE) << "maze " << maze << " step " << step;
      ASSERT_NE(dir, opposite(before)) << "maze " << maze << " step " << step;
      // Must come before the region lookup, which uses row and column as an index.
      ASSERT_TRUE(row >= 0 && row < MAZE_ROWS && col >= 0 && col < MAZE_COLS);
      ASSERT_TRUE(region[std::size_t(row * MAZE_COLS + col)])
          << "maze " << maze << " at " << col << "," << row;
      ASSERT_EQ(t.serpent_screen[3], expected_anchor(col, row, x, y, dir))
          << "maze " << maze << " step " << step;
      dirs_seen[std::string("azkl").find(char(dir))]++;
    }
    // Guards against a walk that passes the checks above while hardly using one of the directions.
    for (int d : dirs_seen) EXPECT_GT(d, 100) << "maze " << maze;
  }
}

TEST(Steering, RestIntervalGrowsWithTheLevel) {
  const struct {
    int level, interval;
  } cases[] = {{0, 4}, {1, 4}, {2, 5}, {9, 8}, {19, 13}, {127, 67}, {128, 4}, {255, 4}};
  // Up to 127 the interval is half the level, rounded down, plus 4: level 19 gives 9 + 4 = 13. At
  // 128 and 255 it is 4 again.
  for (auto c : cases) {
    TestMachine m;
    Game g(m);
    g.state.level_number = std::uint8_t(c.level);
    // Non-zero so that adding it here would show: level 0 would give 7 instead of 4.
    g.state.enemy_skip_bonus = 3;  // added by the tick, not here
    EXPECT_EQ(enemy_rest_interval(g), c.interval) << c.level;
  }
}

}  // namespace
