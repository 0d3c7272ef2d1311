// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/game/game.h"
#include "support/test_support.h"

namespace {

// A game started as the program starts it, then played without keys until the player's
// serpent is well into the maze.
struct Started {
  explicit Started(std::optional<std::uint64_t> stop = std::nullopt) : m({}, stop), g(m) {
    g.state.random_seed = 0;
    m.set_tick_base(99);
    start_game(g);
    while (g.state.entry_countdown > 0 || g.state.move_count < 40) game_tick(g);
  }
  // No enemy left, and the player's egg lying in the maze.
  void clear_level() {
    for (int e = 3; e <= 5; ++e) g.serpents.serpent_alive[e] = 0;
    g.state.live_enemy_count = 0;
    g.eggs.egg_present[0] = 1;
    g.eggs.egg_cell[0] = cell_code(3, 6);
    g.state.current_serpent = 0;
    place_egg(g);
  }
  TestMachine m;
  Game g;
};

TEST(LevelEnd, HomeIntoTheNestTheHatchlingFollowsAndTheNextMazeBegins) {
  Started s;
  Game& g = s.g;
  ASSERT_EQ(g.state.serpents_left, 3);
  s.clear_level();
  std::uint64_t before = s.m.now_ns();
  std::int16_t moves = g.state.move_count;
  game_tick(g);

  EXPECT_EQ(g.state.level_number, 1);
  EXPECT_EQ(g.state.maze_number, 1);
  EXPECT_EQ(g.state.serpents_left, 4) << "the hatchling is one more serpent";
  EXPECT_EQ(g.state.pacing_length, 16);
  EXPECT_EQ(g.eggs.egg_present[0], 0);
  // Serpent 0 went in through the top gate and waits in the gate cell, facing up.
  const SerpentTable& t = g.serpents;
  EXPECT_EQ(t.serpent_col[0], 12);
  EXPECT_EQ(t.serpent_row[0], 8);
  EXPECT_EQ(t.serpent_y[0], 4);
  EXPECT_EQ(t.serpent_dir[0], 'a');
  // Serpent 6 came in through the side door and went down through the floor.
  EXPECT_EQ(t.serpent_col[6], 10);
  EXPECT_GE(t.serpent_row[6], 10);
  // New enemies, at full length on the new level, and fresh counters.
  EXPECT_EQ(g.state.live_enemy_count, 3);
  for (int e = 3; e <= 5; ++e) EXPECT_EQ(t.serpent_length[e], 7);
  EXPECT_EQ(g.state.enemy_clock, 0);
  EXPECT_EQ(g.state.move_count, 0);
  EXPECT_EQ(g.state.enemy_skip_countdown, 4 + 0 + 1);
  // The walks took their time: several seconds of steps and tunes.
  EXPECT_GT(s.m.now_ns() - before, 5'000'000'000u);
  (void)moves;
}

TEST(LevelEnd, WithoutAnEggNoHatchlingWalks) {
  Started s;
  Game& g = s.g;
  s.clear_level();
  g.eggs.egg_present[0] = 0;
  game_tick(g);
  EXPECT_EQ(g.state.serpents_left, 3);
  EXPECT_EQ(g.serpents.serpent_length[6], 0);
  EXPECT_EQ(g.state.maze_number, 1);
}

TEST(LevelEnd, ALostSerpentMovesTheLineUp) {
  Started s;
  Game& g = s.g;
  g.serpents.serpent_alive[0] = 0;
  game_tick(g);
  EXPECT_EQ(g.state.serpents_left, 2);
  EXPECT_EQ(g.state.maze_number, 0);
  EXPECT_EQ(g.serpents.serpent_alive[0], 1) << "the next serpent is in play";
  EXPECT_EQ(g.state.entry_countdown, entry_steps_by_length[3]);
  EXPECT_EQ(g.state.enemy_skip_bonus, 0);
  g.serpents.serpent_alive[0] = 0;
  game_tick(g);
  g.serpents.serpent_alive[0] = 0;
  game_tick(g);
  EXPECT_EQ(g.state.serpents_left, 0);
  EXPECT_EQ(g.state.game_ended, 1);
}

}  // namespace

namespace {

// The places along the waiting line, and a place no walk leads to, to see who was not moved.
struct Place {
  int col, row, x, y;
  std::uint8_t dir;
  bool operator==(const Place&) const = default;
};
constexpr Place ENTRANCE{12, 8, 10, 4, DIR_UP};
constexpr Place FIRST_PLACE{12, 9, 10, 10, DIR_UP};
constexpr Place SECOND_PLACE{11, 10, 14, 4, DIR_RIGHT};
constexpr Place ASIDE{0, 0, 8, 4, DIR_DOWN};

Place place_of(const Game& g, int s) {
  const SerpentTable& t = g.serpents;
  const auto i = std::size_t(s);
  return {t.serpent_col[i], t.serpent_row[i], t.serpent_x[i], t.serpent_y[i], t.serpent_dir[i]};
}
void put_aside(Game& g, int s) {
  SerpentTable& t = g.serpents;
  const auto i = std::size_t(s);
  t.serpent_col[i] = std::int16_t(ASIDE.col), t.serpent_row[i] = std::int16_t(ASIDE.row);
  t.serpent_x[i] = std::int16_t(ASIDE.x), t.serpent_y[i] = std::int16_t(ASIDE.y);
  t.serpent_dir[i] = ASIDE.dir;
}
std::ostream& operator<<(std::ostream& os, const Place& p) {
  return os << "col " << p.col << " row " << p.row << " x " << p.x << " y " << p.y << " dir "
            << char(p.dir);
}

TEST(LevelEnd, AfterALossTheLineMovesUpAsFarAsTheSerpentsLeftReach) {
  struct Case {
    int left;  // before the loss
    Place s1, s2;
  };
  const Case cases[] = {
      {2, SECOND_PLACE, ASIDE},       // serpent 1 is laid out there unseen, and nobody walks
      {3, FIRST_PLACE, ASIDE},        // serpent 1 walks up one place
      {4, FIRST_PLACE, SECOND_PLACE}  // and serpent 2 comes in from below the nest
  };
  for (const Case& c : cases) {
    Started s;
    Game& g = s.g;
    g.state.serpents_left = std::int16_t(c.left);
    put_aside(g, 1);
    put_aside(g, 2);
    g.serpents.serpent_alive[0] = 0;
    game_tick(g);
    EXPECT_EQ(g.state.serpents_left, c.left - 1);
    EXPECT_EQ(place_of(g, 0), ENTRANCE) << c.left;
    EXPECT_EQ(place_of(g, 1), c.s1) << c.left;
    EXPECT_EQ(place_of(g, 2), c.s2) << c.left;
  }
}

TEST(LevelEnd, AnExtraSerpentWalksToTheFirstFreePlace) {
  struct Case {
    int left;  // before the award
    Place s1, s2;
  };
  const Case cases[] = {
      {1, FIRST_PLACE, ASIDE},   // stages 3 and 2
      {2, ASIDE, SECOND_PLACE},  // stage 3 only
      {3, ASIDE, ASIDE},         // only counted
  };
  for (const Case& c : cases) {
    Started s;
    Game& g = s.g;
    g.state.serpents_left = std::int16_t(c.left);
    put_aside(g, 1);
    put_aside(g, 2);
    const Place player = place_of(g, 0);
    g.state.player_step_count = 123;
    set_current_serpent(g, 4);
    award_extra_serpent(g);
    EXPECT_EQ(g.state.serpents_left, c.left + 1);
    EXPECT_EQ(place_of(g, 1), c.s1) << c.left;
    EXPECT_EQ(place_of(g, 2), c.s2) << c.left;
    EXPECT_EQ(place_of(g, 0), player) << "the game goes on where it was";
    EXPECT_EQ(g.state.player_step_count, 123);
    EXPECT_EQ(g.state.current_serpent, c.left < 3 ? 0 : 4) << "a walk leaves serpent 0 current";
  }
}

TEST(LevelEnd, LevelOneHundredTwentyEightIsTheLast) {
  for (int attract : {0, 1}) {
    Started s;
    Game& g = s.g;
    g.state.attract_mode = std::int16_t(attract);
    g.state.level_number = 127;
    s.clear_level();
    game_tick(g);
    EXPECT_EQ(g.state.level_number, attract ? 127 % 5 : 127);
    EXPECT_LT(g.state.maze_number, 20);
  }
}

}  // namespace
