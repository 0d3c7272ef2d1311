// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/game/game.h"
#include "support/test_support.h"

namespace {

// A game in play: serpent 0 and three enemies alive, past the player's entry.
struct Playing {
  // The keys are a script of times in nanoseconds and key codes; with an empty script the tick
  // sees no press.
  explicit Playing(std::vector<ScriptedKey> keys = {}) : m(std::move(keys)), g(m) {
    SerpentTable& t = g.serpents;
    t.serpent_alive[0] = 1;
    t.serpent_length[0] = 3;
    // The combined length is 3 + 3 * 5 = 18, above the pacing_length of 16 set below, so by the
    // PaceTick table no delay is owed for missing length or missing enemies.
    for (int e = 3; e <= 5; ++e) t.serpent_alive[e] = 1, t.serpent_length[e] = 5;
    g.state.live_enemy_count = 3;
    g.state.pacing_length = 16;
    // High enough not to run out in the one or two ticks a test plays; the skip test lowers it to
    // 2.
    g.state.enemy_skip_countdown = 100;
    g.state.gate_tick = 1000;
    g.frog.frog_wake_tick = 30000;
    g.state.player_step_count = 100;  // long past its entry
  }
  // Must stay declared before g: members are built in declaration order, and g is constructed from
  // m.
  TestMachine m;
  Game g;
};

// Each case plays one tick with its key ready at time 0. The key lands in serpent_want_dir even
// when it is a command; a command that was used up shows by its cleared serpent_turn_pending. Key
// code 0 still counts as a press.
TEST(KeyCommands, EachKeyAndWhatItLeavesPending) {
  struct Case {
    std::uint8_t key;
    std::int16_t adjust_before;
    std::int16_t adjust_after;
    std::int16_t pending;
    std::int16_t sound_on;
  };
  // The delay moves in steps of 500. From 32500 another step would give 33000, past the int16
  // limit of 32767, so the value stays; unlike "+" at 0, that key is still used up.
  const Case cases[] = {
      {'k', 0, 0, 1, 1},
      {'a', 0, 0, 1, 1},
      {'s', 0, 0, 0, 0},
      {'-', 0, 500, 0, 1},
      {'+', 1000, 500, 0, 1},
      {'+', 0, 0, 1, 1},  // "+" at 0 changes nothing and stays pending
      {'n', 0, 0, 1, 1},
      {'x', 0, 0, 1, 1},
      {0, 0, 0, 1, 1},
      {'-', 32500, 32500, 0, 1},  // "-" stops before delay_adjust would wrap
  };
  for (const Case& c : cases) {
    Playing p({{0, c.key}});
    p.g.state.delay_adjust = c.adjust_before;
    game_tick(p.g);
    EXPECT_EQ(p.g.serpents.serpent_want_dir[0], c.key) << int(c.key);
    EXPECT_EQ(p.g.serpents.serpent_turn_pending[0], c.pending) << int(c.key);
    EXPECT_EQ(p.g.state.delay_adjust, c.adjust_after) << int(c.key);
    EXPECT_EQ(p.g.state.sound_on, c.sound_on) << int(c.key);
    EXPECT_EQ(p.g.state.player_pressed_key, 1);
  }
}

// The whole pause lies inside one game_tick: it returns only after the clock has reached the next
// key, and that key is then handled as the tick's own.
TEST(KeyCommands, EscPausesUntilTheNextKey) {
  Playing p({{0, 27}, {7'000'000'000, 'a'}});
  game_tick(p.g);
  EXPECT_GE(p.m.now_ns(), 7'000'000'000u);
  EXPECT_EQ(p.g.serpents.serpent_want_dir[0], 'a');
  EXPECT_EQ(p.g.serpents.serpent_turn_pending[0], 1);

  // A second Esc does not let the tick finish; it goes on to the "s" at two seconds and obeys it.
  Playing q({{0, 27}, {1'000'000'000, 27}, {2'000'000'000, 's'}});
  game_tick(q.g);
  EXPECT_EQ(q.g.state.sound_on, 0);
  EXPECT_EQ(q.g.serpents.serpent_want_dir[0], 's');
}

TEST(KeyCommands, NoKeyLeavesEverything) {
  Playing p;
  p.g.serpents.serpent_want_dir[0] = 'l';
  game_tick(p.g);
  EXPECT_EQ(p.g.serpents.serpent_want_dir[0], 'l');
  EXPECT_EQ(p.g.state.player_pressed_key, 0);
}

// In attract mode these keys end the game instead of steering or pausing, and player_pressed_key
// stays 0 although the key is still stored as the wanted direction.
TEST(DemonstrationKeys, AnyKeyEndsItAndHShowsTheTable) {
  for (std::uint8_t key :
       {std::uint8_t('k'), std::uint8_t(27), std::uint8_t('n'), std::uint8_t('h')}) {
    Playing p({{0, key}});
    p.g.state.attract_mode = 1;
    game_tick(p.g);
    EXPECT_EQ(p.g.state.game_ended, 1);
    EXPECT_EQ(p.g.state.attract_interrupted, key == 'h' ? 0 : 1) << int(key);
    EXPECT_EQ(p.g.serpents.serpent_want_dir[0], key);
    EXPECT_EQ(p.g.state.player_pressed_key, 0);
  }
}

TEST(Tick, EnemiesMissATurnWhenTheSkipCountdownRunsOut) {
  Playing p;
  // The first tick takes this to 1 and the enemies still have their turn; the second takes it to
  // 0.
  p.g.state.enemy_skip_countdown = 2;
  p.g.state.level_number = 6;
  p.g.state.enemy_skip_bonus = 1;
  game_tick(p.g);
  EXPECT_EQ(p.g.state.enemy_clock, 1);
  game_tick(p.g);  // the countdown reaches 0: no enemy turn, and it is reloaded
  EXPECT_EQ(p.g.state.enemy_clock, 1);
  EXPECT_EQ(p.g.state.enemy_skip_countdown, 3 + 4 + 1);
  // The tick without an enemy turn is counted as well.
  EXPECT_EQ(p.g.state.move_count, 2);
}

TEST(Tick, TheEnemiesStandStillWhileThePlayerIsDying) {
  Playing p;
  p.g.serpents.serpent_dying[0] = 1;
  // A tick that ran the enemies' part would change this count; it must still be 5 afterwards.
  p.g.state.release_countdown = 5;
  game_tick(p.g);
  EXPECT_EQ(p.g.state.enemy_clock, 0);
  EXPECT_EQ(p.g.state.release_countdown, 5);
}

TEST(PaceTick, WaitsForMissingLengthAndMissingEnemies) {
  struct Case {
    int player, e3, e4, e5;  // 0: not alive
    int pacing;
    std::int16_t adjust;
    std::uint64_t iterations;
  };
  // Iterations are 33 for each unit of length missing from pacing_length, 160 for each enemy short
  // of three, plus delay_adjust. In the fourth row 3 + 5 = 8 leaves 8 units and 2 enemies missing.
  // A surplus, as in the last row, earns nothing back.
  const Case cases[] = {
      {3, 5, 5, 5, 16, 0, 0},      // total 18 >= 16
      {3, 5, 5, 5, 16, 500, 500},  // only the adjustment
      {3, 2, 2, 2, 16, 0, 33 * 7},
      {3, 5, 0, 0, 16, 0, 33 * 8 + 160 * 2},
      {0, 0, 0, 0, 16, 0, 33 * 16 + 160 * 3},
      {7, 7, 7, 7, 3, 0, 0},
  };
  for (const Case& c : cases) {
    TestMachine m;
    Game g(m);
    g.serpents.serpent_length[0] = std::int16_t(c.player);
    int lengths[3] = {c.e3, c.e4, c.e5};
    for (int i = 0; i < 3; ++i) {
      // A length of 0 also clears the alive flag and keeps the enemy out of live_enemy_count, so
      // the three agree.
      g.serpents.serpent_alive[3 + i] = lengths[i] != 0;
      g.serpents.serpent_length[3 + i] = std::int16_t(lengths[i]);
      g.state.live_enemy_count = std::int16_t(g.state.live_enemy_count + (lengths[i] != 0));
    }
    g.state.pacing_length = std::int16_t(c.pacing);
    g.state.delay_adjust = c.adjust;
    pace_tick(g);
    // The test clock starts at 0 and advances only by the delay spent, so the time can be compared
    // exactly.
    EXPECT_EQ(m.now_ns(), c.iterations * cost::DELAY_ITERATION);
  }
}

// The final bars are held back while the player's tail lies on a maze cell; the placeholder
// of a serpent that has not moved since it was placed lets them be drawn.
TEST(CheckPlayerTail, HeldBackByATailInTheMaze) {
  TestMachine m;
  Game g(m);
  SerpentTable& t = g.serpents;
  t.serpent_length[0] = 3;
  t.serpent_head[0] = 2;
  // Ring cells are coded 100 * (row + 1) + column, so real cells start at 100 and 50 can only be a
  // placeholder; 912 below is row 8, column 12.
  t.ring_cell[0][22] = 50;  // the tail entry, (2 + 28 - 8) mod 28
  check_player_tail(g);
  EXPECT_EQ(g.state.gate_bars_pending, 0);
  t.ring_cell[0][22] = 912;
  check_player_tail(g);
  EXPECT_EQ(g.state.gate_bars_pending, 1);
}

TEST(Pilot, ActsEveryEighthTickWithoutReversing) {
  TestMachine m;
  Game g(m);
  SerpentTable& t = g.serpents;
  // 5 is not a multiple of eight, so the pilot must leave the request alone; the cases below use
  // 16.
  g.state.move_count = 5;
  t.serpent_want_dir[0] = 'q';
  pilot_step(g);
  EXPECT_EQ(t.serpent_want_dir[0], 'q');
  EXPECT_EQ(t.serpent_turn_pending[0], 0);

  // Find seeds whose next draw gives a wanted r = next_random mod 32.
  auto seed_for = [](int r) {
    // Returns the value before the draw, because pilot_step makes that draw itself.
    for (int s = 0; s < 65536; ++s) {
      std::uint16_t x = std::uint16_t(s);
      if (next_random(x) % 32 == r) return std::uint16_t(s);
    }
    return std::uint16_t(0);
  };
  struct Case {
    int r;
    std::uint8_t dir, held, want;
  };
  // The rows probe the edges of the bands of r: 9 picks left, 10 down, 15 and 25 up, 26 and 31
  // right. A pick opposite to dir is refused.
  const Case cases[] = {
      {12, 'a', 'x', 'x'},  // down refused while moving up: whatever the working copy held
      {5, 'k', 'x', 'k'},   // left again is allowed
      {0, 'l', 'z', 'z'},  {9, 'z', 'q', 'k'},  {10, 'z', 'q', 'z'}, {15, 'z', 'q', 'q'},
      {25, 'k', 'q', 'a'}, {26, 'k', 'q', 'q'}, {31, 'a', 'q', 'l'},
  };
  for (const Case& c : cases) {
    g.state.move_count = 16;
    g.state.random_seed = seed_for(c.r);
    t.serpent_dir[0] = c.dir;
    t.serpent_turn_pending[0] = 0;
    g.cur.cur_want_dir = c.held;
    pilot_step(g);
    EXPECT_EQ(t.serpent_want_dir[0], c.want) << c.r;
    // The request is marked pending even when the pick was refused and the held value was stored.
    EXPECT_EQ(t.serpent_turn_pending[0], 1);
  }
}

}  // namespace
