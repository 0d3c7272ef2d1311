// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/game/game.h"
#include "support/test_support.h"

namespace {

// Input of one case. The bonus goes into enemy_skip_bonus, and the lengths must be in place before
// set_level_parameters, since the release ticks depend on them.
struct Level {
  int level;
  int bonus;
  std::array<int, 3> enemy_length;  // 0: not alive
  int player_length;
};

struct Expect {
  std::array<int, 4> release;  // player, enemies 3..5
  // In the cases below, egg is 70 * level + all_released, kept modulo 256: level 2 gives 140 + 181
  // = 321, so 65. skip is 4 + level / 2 + bonus: level 40 with bonus 2 gives 26.
  int all_released, gate, egg, player_egg, skip;
};

void run(const Level& in, const Expect& want) {
  TestMachine m;
  Game g(m);
  g.state.level_number = std::uint8_t(in.level);
  g.state.enemy_skip_bonus = std::int16_t(in.bonus);
  g.serpents.serpent_length[0] = std::int16_t(in.player_length);
  for (int i = 0; i < 3; ++i) {
    // One number sets both fields, so a dead enemy here also has length 0.
    g.serpents.serpent_alive[3 + i] = in.enemy_length[i] != 0;
    g.serpents.serpent_length[3 + i] = std::int16_t(in.enemy_length[i]);
  }
  set_level_parameters(g);
  const SerpentTable& t = g.serpents;
  EXPECT_EQ(t.release_tick[0], want.release[0]);
  EXPECT_EQ(t.release_tick[3], want.release[1]);
  EXPECT_EQ(t.release_tick[4], want.release[2]);
  EXPECT_EQ(t.release_tick[5], want.release[3]);
  EXPECT_EQ(g.state.all_released_tick, want.all_released);
  EXPECT_EQ(g.state.gate_tick, want.gate);
  EXPECT_EQ(g.state.egg_countdown, want.egg);
  EXPECT_EQ(g.state.player_egg_countdown, want.player_egg);
  EXPECT_EQ(g.state.enemy_skip_countdown, want.skip);
  // Both countdowns must start equal to the ticks they count down to: the player's own release and
  // the end of all releases.
  EXPECT_EQ(g.state.entry_countdown, want.release[0]);
  EXPECT_EQ(g.state.release_countdown, want.all_released);
  EXPECT_EQ(t.serpent_want_dir[0], 'a');
  EXPECT_EQ(t.serpent_turn_pending[0], 1);
}

// The first living enemy leaves at tick 10 and each living one adds a gap of 29 + 4 * length:
// length 5 gives 49, hence 10, 59, 108 and finally 157; length 7 gives 57. A dead enemy adds no
// gap, and its tick is 0 if no living one precedes it.
TEST(LevelParameters, TheWorkedExamples) {
  // The first level: enemies of length 5, player of length 3.
  run({0, 0, {5, 5, 5}, 3}, {{24, 10, 59, 108}, 157, 157, 157, 120, 4});
  // Level 1 reached by completing level 0: enemies of length 7, one level bonus.
  run({1, 1, {7, 7, 7}, 3}, {{24, 10, 67, 124}, 181, 181, 251, 60, 5});
  // Enemy 4 dead: it takes the release tick of the one before.
  run({1, 1, {7, 0, 7}, 3},
      {{24, 10, 10, 67}, 124, 124, std::uint8_t(70 + 124), std::uint8_t(1340), 5});
  // Level 2: 1280 mod 256 is 0, unless all_released_tick is larger.
  run({2, 1, {7, 7, 7}, 7},
      {{40, 10, 67, 124}, 181, 181, std::uint8_t(140 + 181), std::uint8_t(1280), 6});
  // Only the last enemy alive; high level.
  run({40, 2, {0, 0, 2}, 2},
      {{24, 0, 0, 10}, 47, 47, std::uint8_t(2800 + 47), std::uint8_t(47), 26});
}

// The counters start nonzero so that a reset that skips one shows up; egg_growth_enabled goes the
// other way, from 0 in a new Game to 1.
TEST(LevelParameters, LevelCountersResetWhatRunsThroughALevel) {
  TestMachine m;
  Game g(m);
  g.state.player_step_count = 9;
  g.state.enemy_clock = 99;
  g.state.move_count = 1234;
  reset_level_counters(g);
  EXPECT_EQ(g.state.player_step_count, 0);
  EXPECT_EQ(g.state.enemy_clock, 0);
  EXPECT_EQ(g.state.move_count, 0);
  EXPECT_EQ(g.state.egg_growth_enabled, 1);
}

TEST(GameState, ProgramStartIsAllZeroButTheSoundAndFirstStart) {
  TestMachine m;
  Game g(m);
  const GameState& s = g.state;
  EXPECT_EQ(s.sound_on, 1);
  EXPECT_EQ(s.first_start, 1);
  EXPECT_EQ(s.attract_mode, 0);
  EXPECT_EQ(s.level_number, 0);
  EXPECT_EQ(s.pacing_length, 0);
  EXPECT_EQ(s.delay_adjust, 0);
  EXPECT_EQ(s.egg_growth_enabled, 0);
  for (auto v : g.serpents.serpent_length) EXPECT_EQ(v, 0);
  for (auto p : g.sprites.player_sprites) EXPECT_EQ(p, nullptr);
  for (const auto& e : g.scores.high_scores) EXPECT_EQ(e.hs_units, 0);
}

}  // namespace

namespace {

// The maze wraps at five while the level wraps at 128, so maze 6 leads to 2, not 7, and level 127
// leads to 0.
TEST(StartGame, DemonstrationsTakeTheNextMazeAndLevelStartingOverAfter127) {
  struct Case {
    int level, maze;
    int want_level, want_maze;
  };
  const Case cases[] = {{6, 6, 7, 2}, {127, 4, 0, 0}, {0, 0, 1, 1}};
  for (const Case& c : cases) {
    TestMachine m;
    Game g(m);
    // A new Game has this flag at 1; clearing it makes this a later start.
    g.state.first_start = 0;
    g.state.attract_mode = 1;
    g.state.level_number = std::uint8_t(c.level);
    g.state.maze_number = std::uint8_t(c.maze);
    start_game(g);
    EXPECT_EQ(g.state.level_number, c.want_level) << c.level;
    EXPECT_EQ(g.state.maze_number, c.want_maze) << c.level;
    EXPECT_EQ(g.state.serpents_left, 3);
  }
}

}  // namespace
