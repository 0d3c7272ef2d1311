// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/game/eggs_frog/egg_pictures.h"
#include "core/game/game.h"
#include "support/test_support.h"

namespace {

// A fresh game as start_game leaves the egg records.
struct World {
  TestMachine m;
  Game g{m};
  // 0xE7 is no egg's index (they run from 0 to 5), so a test can tell an enemy_splat_egg that was
  // left alone from one that was set.
  World() { g.eggs.enemy_splat_egg = 0xE7; }

  // Serpent s alive in play with its whole ring inside `cell`.
  void put_serpent(int s, int length, std::int16_t cell) {
    // With the head at entry 24, tests reach the segment k places behind it through ring_entry(24,
    // k); the tail is at k = length - 1. The position and direction are left alone, so tests that
    // depend on them set them afterwards.
    g.serpents.serpent_alive[s] = 1;
    g.serpents.serpent_length[s] = std::int16_t(length);
    g.serpents.serpent_head[s] = 24;
    g.serpents.ring_cell[s].fill(cell);
    // Serpents from 3 up are counted here, so a test that kills one by hand has to lower
    // live_enemy_count itself.
    if (s >= 3) ++g.state.live_enemy_count;
  }
  void put_egg(int e, std::int16_t cell) {
    g.eggs.egg_cell[e] = cell;
    g.eggs.egg_present[e] = 1;
    // place_egg is given no index, so the egg's number goes through current_serpent.
    g.state.current_serpent = std::int16_t(e);
    place_egg(g);
  }
  void enemy_step(int n) {
    g.state.current_serpent = std::int16_t(n);
    enemy_egg_cycle(g, n);
  }
  // One turn is three calls, in the order 3, 4, 5. The order matters to the tests: the countdown
  // drops by three a turn, and the first enemy able to start a cycle takes it from those after it.
  void enemy_turn() {
    for (int n = 3; n <= 5; ++n) enemy_step(n);
  }
  void player_step() {
    g.state.current_serpent = 0;
    player_lay_egg(g);
  }
  void eat(int s) {
    g.state.current_serpent = std::int16_t(s);
    eat_eggs(g);
  }
  std::vector<std::uint8_t> screen() const { return {m.screen().begin(), m.screen().end()}; }
  // The bytes of a rows x width block drawn at `offset`, in a sprite record's layout.
  std::vector<std::uint8_t> block(std::int16_t at, int rows, int width) const {
    // The rows and width bytes come first, as in a sprite record, so that the result compares
    // whole with a picture such as egg_sprite_player. The mask below keeps each read within the
    // 0x4000 bytes of the screen.
    std::vector<std::uint8_t> out{std::uint8_t(rows), std::uint8_t(width)};
    std::uint16_t offset = std::uint16_t(at);
    for (int r = 0; r < rows; ++r, offset = next_row(offset))
      for (int j = 0; j < width; ++j) out.push_back(m.screen()[(offset + j) & 0x3FFF]);
    return out;
  }
};

constexpr std::int16_t CELL = cell_code(4, 6);  // row 4, column 6

// --- Enemy laying and hatching ---

TEST(EnemyEggs, WaitLayAndHatchingTimeFollowTheLevel) {
  struct Case {
    int level;
    int wait, lay;  // steps of each phase after the step that starts the cycle
    int hatch_timer, hatch_steps;
  };
  // Waiting and laying each take 50 + 25 * level steps, and the hatching timer is 600 - 25 *
  // level: level 23 gives 625 and 25. At level 24 the timer is 0 and at level 26 it is -50, and
  // both still take one step.
  const Case cases[] = {
      {0, 50, 50, 600, 600},  {1, 75, 75, 575, 575},
      {23, 625, 625, 25, 25}, {24, 650, 650, 0, 1},  // hatches at its first hatching step
      {26, 700, 700, -50, 1},
  };
  for (const Case& c : cases) {
    World w;
    w.g.state.level_number = std::uint8_t(c.level);
    w.put_serpent(3, 5, CELL);
    // At length 5 the tail is four entries behind the head. A cell of its own there tells an egg
    // laid from the tail apart from one laid at the head.
    w.g.serpents.ring_cell[3][ring_entry(24, 4)] = cell_code(9, 2);  // the tail's cell

    // This step only starts the cycle and is not among the steps counted below.
    w.enemy_step(3);
    EXPECT_EQ(w.g.eggs.egg_waiting[3], 1) << c.level;
    EXPECT_EQ(w.g.eggs.enemy_egg_busy, 1);
    // Each loop in this test is capped at 2000 steps, so a phase that never ends fails its count
    // instead of hanging the run.
    int steps = 0;
    while (w.g.eggs.egg_laying[3] == 0 && steps < 2000) w.enemy_step(3), ++steps;
    EXPECT_EQ(steps, c.wait) << c.level;
    EXPECT_EQ(w.g.eggs.egg_waiting[3], 0);

    steps = 0;
    while (w.g.eggs.egg_present[3] == 0 && steps < 2000) {
      w.enemy_step(3), ++steps;
      if (!w.g.eggs.egg_present[3]) {
        EXPECT_EQ(w.g.eggs.plain_tail[3], 0) << "the tail carries the egg";
      }
    }
    EXPECT_EQ(steps, c.lay) << c.level;
    EXPECT_EQ(w.g.eggs.egg_cell[3], cell_code(9, 2)) << "laid out of the tail";
    EXPECT_EQ(w.g.eggs.egg_timer[3], c.hatch_timer);
    EXPECT_EQ(w.g.eggs.egg_counter[3], 0);
    EXPECT_EQ(w.g.eggs.enemy_egg_busy, 0);

    // From here the egg counts toward hatching; the step that reaches the timer hatches it.
    steps = 0;
    // The step comes before the test because at level 24 the counter already equals the timer, 0,
    // and a plain while would never take the hatching step.
    do w.enemy_step(3), ++steps;
    while (w.g.eggs.egg_counter[3] < w.g.eggs.egg_timer[3] && steps < 2000);
    EXPECT_EQ(steps, c.hatch_steps) << c.level;
    EXPECT_EQ(w.g.eggs.plain_tail[3], 1);
  }
}

TEST(EnemyEggs, NothingBeforeTheGatesTimeAndTheCountdownTakesWholeCalls) {
  World w;
  w.put_serpent(5, 5, CELL);
  // The clock is one short of gate_tick, so this whole turn must leave the countdown at 4 and the
  // tails untouched.
  w.g.state.gate_tick = 10;
  w.g.state.enemy_clock = 9;
  w.g.state.egg_countdown = 4;
  w.enemy_turn();
  EXPECT_EQ(w.g.state.egg_countdown, 4);
  EXPECT_EQ(w.g.eggs.plain_tail[5], 0);

  // Every call counts down, dead enemies' included: three a turn.
  w.g.state.enemy_clock = 10;
  // 4 - 3 leaves 1, although 5 is the only enemy alive.
  w.enemy_turn();
  EXPECT_EQ(w.g.state.egg_countdown, 1);
  EXPECT_EQ(w.g.eggs.plain_tail[5], 0);
  w.enemy_turn();  // 3 takes the last count, 4 is dead, 5 starts
  EXPECT_EQ(w.g.state.egg_countdown, 0);
  // plain_tail[4] is set even though enemy 4 is dead, which shows that its call got past the gate
  // and the countdown; until then the calls returned before touching a tail.
  EXPECT_EQ(w.g.eggs.plain_tail[4], 1);
  EXPECT_EQ(w.g.eggs.egg_waiting[5], 1);
  EXPECT_EQ(w.g.eggs.enemy_egg_busy, 1);
}

TEST(EnemyEggs, OneCycleAtATimeAndNoneWhileAnEnemyEggLies) {
  World w;
  w.put_serpent(3, 5, CELL);
  w.put_serpent(4, 5, CELL);
  w.enemy_turn();
  EXPECT_EQ(w.g.eggs.egg_waiting[3], 1);
  // 50 is the full wait at level 0: the step that starts a cycle sets the timer without counting
  // it down.
  EXPECT_EQ(w.g.eggs.egg_timer[3], 50);
  EXPECT_EQ(w.g.eggs.egg_waiting[4], 0) << "4 passes by";
  EXPECT_EQ(w.g.eggs.egg_timer[4], 0);

  // The egg of a dead enemy holds every cycle where it is and goes on toward hatching.
  w.g.eggs.egg_present[5] = 1;
  // Far more than the ten turns below, so the egg cannot hatch while the cycles are being watched.
  w.g.eggs.egg_timer[5] = 1000;
  for (int i = 0; i < 10; ++i) w.enemy_turn();
  EXPECT_EQ(w.g.eggs.egg_timer[3], 50);
  EXPECT_EQ(w.g.eggs.egg_waiting[4], 0);
  // One count a turn, from the step of enemy 5 alone; serpent 5 was never put in play here.
  EXPECT_EQ(w.g.eggs.egg_counter[5], 10);
  EXPECT_EQ(w.g.eggs.egg_counter[3], 0);
}

TEST(EnemyEggs, ShortEnemiesAndAFullMazeStartNoCycle) {
  // Length 2 never lays; length 3 does.
  World w;
  w.put_serpent(3, 2, CELL);
  for (int i = 0; i < 5; ++i) w.enemy_step(3);
  EXPECT_EQ(w.g.eggs.enemy_egg_busy, 0);
  EXPECT_EQ(w.g.eggs.egg_waiting[3], 0);
  // Only the length changes in this world, so the cycle that starts on the next step is due to it.
  w.g.serpents.serpent_length[3] = 3;
  w.enemy_step(3);
  EXPECT_EQ(w.g.eggs.egg_waiting[3], 1);

  // Three alive: nobody starts, but a present egg still counts on.
  World full;
  for (int n = 3; n <= 5; ++n) full.put_serpent(n, 7, CELL);
  full.g.eggs.egg_present[4] = 1;
  // The 20 turns stay well short of 50, so the egg is still there to be counted at the end.
  full.g.eggs.egg_timer[4] = 50;
  for (int i = 0; i < 20; ++i) full.enemy_turn();
  EXPECT_EQ(full.g.eggs.enemy_egg_busy, 0);
  EXPECT_EQ(full.g.eggs.egg_waiting[3], 0);
  EXPECT_EQ(full.g.eggs.egg_counter[4], 20);
  EXPECT_EQ(full.g.eggs.egg_counter[3], 0);
  // No tail carries an egg, which confirms that none of the three is partway through a cycle.
  for (int n = 3; n <= 5; ++n) EXPECT_EQ(full.g.eggs.plain_tail[n], 1);
}

TEST(EnemyEggs, AfterALostSerpentAWaitingEnemyWaitsOnBesideANewCycle) {
  World w;
  w.put_serpent(3, 5, CELL);
  w.put_serpent(4, 5, CELL);
  // Enemy 4 was waiting when the player's serpent was lost; the restart cleared the busy flag.
  w.g.eggs.egg_waiting[4] = 1;
  w.g.eggs.egg_timer[4] = 20;
  w.g.eggs.enemy_egg_busy = 0;

  w.enemy_turn();
  EXPECT_EQ(w.g.eggs.egg_waiting[3], 1) << "3 starts a cycle of its own";
  EXPECT_EQ(w.g.eggs.egg_timer[3], 50);
  EXPECT_EQ(w.g.eggs.egg_waiting[4], 1);
  EXPECT_EQ(w.g.eggs.egg_timer[4], 19) << "4 counts on from its old timer";

  // Enemy 4's remaining 19 run out and it goes on to lay, while enemy 3 drops from 50 to 50 - 19 =
  // 31.
  for (int i = 0; i < 19; ++i) w.enemy_turn();
  EXPECT_EQ(w.g.eggs.egg_laying[4], 1);
  EXPECT_EQ(w.g.eggs.egg_waiting[3], 1);
  EXPECT_EQ(w.g.eggs.egg_timer[3], 31);
  // Enemy 4 needs 50 laying steps. Enemy 3 spends 31 of these turns finishing its wait and so
  // cannot complete its own 50, which makes 4's egg the first.
  for (int i = 0; i < 50; ++i) w.enemy_turn();
  EXPECT_EQ(w.g.eggs.egg_present[4], 1);
  // Enemy 4's laying clears the flag although enemy 3 is still in its cycle, because the two share
  // this one flag. The restart of 3 at the end of the test follows from it.
  EXPECT_EQ(w.g.eggs.enemy_egg_busy, 0);
  // 3 has gone on to lay meanwhile, but one egg at a time: it holds until the egg is gone.
  EXPECT_EQ(w.g.eggs.egg_laying[3], 1);
  const auto counter3 = w.g.eggs.egg_counter[3];
  w.enemy_turn();
  EXPECT_EQ(w.g.eggs.egg_counter[3], counter3);
  EXPECT_EQ(w.g.eggs.egg_present[3], 0);
  // With the egg gone the busy flag is clear, so 3 begins again from waiting.
  w.g.eggs.egg_present[4] = 0;
  w.enemy_step(3);
  EXPECT_EQ(w.g.eggs.egg_waiting[3], 1);
  EXPECT_EQ(w.g.eggs.egg_laying[3], 0);
  // A full 50 again, not a remainder, which shows a new cycle and not the old one resumed.
  EXPECT_EQ(w.g.eggs.egg_timer[3], 50);
}

// --- The player's laying cycle ---

TEST(PlayerEgg, WaitsAndLaysForTheSameTicksByLevel) {
  // Each phase lasts 480 - 20 * level ticks but not fewer than 16: level 10 gives 280 and level 23
  // gives 20, while level 24 would give 0 and level 40 a negative number, so both take 16.
  const std::pair<int, int> cases[] = {{0, 480}, {10, 280}, {23, 20}, {24, 16}, {40, 16}};
  for (auto [level, phase] : cases) {
    World w;
    w.g.state.level_number = std::uint8_t(level);
    w.put_serpent(0, 2, cell_code(10, 10));  // no length condition
    // At length 2 the tail is one entry behind the head; its separate cell shows where the egg
    // comes from.
    w.g.serpents.ring_cell[0][ring_entry(24, 1)] = cell_code(9, 10);

    w.player_step();
    EXPECT_EQ(w.g.eggs.player_egg_busy, 1);
    // The step that started the cycle is not counted, so ticks is the length of the phase alone.
    int ticks = 0;
    while (w.g.eggs.egg_laying[0] == 0 && ticks < 1000) w.player_step(), ++ticks;
    EXPECT_EQ(ticks, phase) << level;
    ticks = 0;
    while (w.g.eggs.egg_present[0] == 0 && ticks < 1000) w.player_step(), ++ticks;
    EXPECT_EQ(ticks, phase) << level;
    EXPECT_EQ(w.g.eggs.egg_cell[0], cell_code(9, 10));
    EXPECT_EQ(w.g.eggs.player_egg_busy, 0);

    // While the egg lies the cycle rests.
    w.player_step();
    EXPECT_EQ(w.g.eggs.plain_tail[0], 1);
    // The flag stays clear after one more step, so no new cycle began beside the egg.
    EXPECT_EQ(w.g.eggs.player_egg_busy, 0);
  }
}

TEST(PlayerEgg, CountdownDelaysTheCycle) {
  World w;
  w.g.state.player_egg_countdown = 3;
  // Each of these calls takes one from the countdown and returns without touching the tail, so the
  // fourth call is the one that starts the cycle.
  for (int i = 0; i < 3; ++i) w.player_step();
  EXPECT_EQ(w.g.state.player_egg_countdown, 0);
  EXPECT_EQ(w.g.eggs.player_egg_busy, 0);
  EXPECT_EQ(w.g.eggs.plain_tail[0], 0);
  w.player_step();
  EXPECT_EQ(w.g.eggs.player_egg_busy, 1);
  EXPECT_EQ(w.g.eggs.plain_tail[0], 1);
}

TEST(PlayerEgg, ATailBelowTheNestLaysNothingForTheRestOfThePhase) {
  World w;
  w.g.state.level_number = 24;  // 16-tick phases
  w.put_serpent(0, 3, 50);      // the whole ring still NO_CELL
  // One step to start, 16 to wait and 16 to lay: the last of them is where the egg would come out
  // if the tail were in a cell.
  for (int i = 0; i < 1 + 16 + 16; ++i) w.player_step();
  EXPECT_EQ(w.g.eggs.egg_laying[0], 1);
  EXPECT_EQ(w.g.eggs.egg_present[0], 0);
  // The tail walks in, but the counter has passed the timer.
  w.g.serpents.ring_cell[0].fill(CELL);
  for (int i = 0; i < 100; ++i) w.player_step();
  EXPECT_EQ(w.g.eggs.egg_present[0], 0);
  // The cycle neither ends nor begins again: it is still busy, with the tail still carrying the
  // egg, 100 steps later.
  EXPECT_EQ(w.g.eggs.player_egg_busy, 1);
  EXPECT_EQ(w.g.eggs.plain_tail[0], 0);
}

// --- Where eggs lie and how they look ---

TEST(EggPictures, AnEggSitsInTheMiddleOfItsCell) {
  struct Case {
    int row, column, egg;
  };
  const Case cases[] = {{0, 0, 0}, {4, 6, 3}, {10, 12, 5}, {10, 7, 0}};
  for (const Case& c : cases) {
    World w;
    w.put_egg(c.egg, cell_code(c.row, c.column));
    draw_eggs(w.g);
    auto s = w.screen();
    // The bounds start inside out, so the first lit pixel replaces all four, and a blank screen
    // fails the checks below instead of passing by chance.
    int left = 320, right = -1, top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (screen_pixel(s, x, y)) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // The egg is 8 pixels wide and 6 high. In row 4, column 6 it covers x 156 to 163 and y 91 to
    // 96. The cell runs from x 148 to 171 there, which leaves 8 pixels on either side.
    EXPECT_EQ(left, 24 * c.column + 12) << c.row << "," << c.column;
    EXPECT_EQ(right, 24 * c.column + 19);
    EXPECT_EQ(top, 16 * c.row + 27);
    EXPECT_EQ(bottom, 16 * c.row + 32);
    // As much room on either side within the cell's 24 pixels.
    EXPECT_EQ(left - (24 * c.column + 4), (24 * c.column + 27) - right);
  }
}

TEST(EggPictures, DrawEggsDrawsThePresentEggsInTheirSidesPicture) {
  World w;
  w.put_egg(0, cell_code(0, 0));
  w.put_egg(3, cell_code(3, 3));
  w.put_egg(5, cell_code(5, 5));
  // Egg 5 is placed first and then taken away, so that its egg_screen is known and the block there
  // can be checked for staying blank.
  w.g.eggs.egg_present[5] = 0;
  draw_eggs(w.g);
  EXPECT_EQ(w.block(w.g.eggs.egg_screen[0], 6, 2),
            std::vector<std::uint8_t>(egg_sprite_player.begin(), egg_sprite_player.end()));
  EXPECT_EQ(w.block(w.g.eggs.egg_screen[3], 6, 2),
            std::vector<std::uint8_t>(egg_sprite_enemy.begin(), egg_sprite_enemy.end()));
  // The size bytes followed by 6 rows of 2 zero bytes.
  EXPECT_EQ(w.block(w.g.eggs.egg_screen[5], 6, 2),
            std::vector<std::uint8_t>({6, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// --- Eating ---

TEST(EatEggs, HowAHeadMustComeToEatAnEgg) {
  struct Case {
    std::uint8_t dir;
    int x, y;
    bool eaten;
  };
  // 'z' eats at each position tried. 'a' needs y 8 and misses at 6 and 10; 'k' needs x 12 and
  // misses at 10 and 14. 'l' eats at x 6, 12 and 18 but not at 4 or 20. Directions 0 and 'u' eat
  // nothing, even at 12, 8 where 'a' and 'k' do.
  const Case cases[] = {
      {'z', 8, 0, true},   {'z', 12, 14, true}, {'z', 0, 8, true},  // down: at once
      {'a', 12, 8, true},  {'a', 12, 6, false}, {'a', 12, 10, false}, {'k', 12, 8, true},
      {'k', 10, 8, false}, {'k', 14, 8, false}, {'l', 6, 8, true},    {'l', 18, 8, true},
      {'l', 12, 2, true},  {'l', 4, 8, false},  {'l', 20, 8, false},  {0, 12, 8, false},
      {'u', 12, 8, false},
  };
  for (const Case& c : cases) {
    World w;
    // Head and egg share a cell in each case, so the direction and position alone decide.
    w.put_serpent(0, 4, CELL);
    w.g.serpents.serpent_dir[0] = c.dir;
    w.g.serpents.serpent_x[0] = std::int16_t(c.x);
    w.g.serpents.serpent_y[0] = std::int16_t(c.y);
    w.put_egg(4, CELL);
    w.eat(0);
    std::string what =
        std::string(1, char(c.dir)) + " x" + std::to_string(c.x) + " y" + std::to_string(c.y);
    EXPECT_EQ(w.g.eggs.egg_present[4], c.eaten ? 0 : 1) << what;
    EXPECT_EQ(w.g.eggs.enemy_splat_frames, c.eaten ? 5 : 0) << what;
    EXPECT_EQ(w.g.eggs.enemy_splat_egg, c.eaten ? 4 : 0xE7) << what;
    // Egg 4 is on the enemy side, so the player side's splat must stay idle whether or not it is
    // eaten.
    EXPECT_EQ(w.g.eggs.player_splat_frames, 0) << what;
  }
}

TEST(EatEggs, EachSideEatsOnlyTheOthersEggsInItsHeadsCell) {
  struct Case {
    int eater, egg;
    std::int16_t egg_cell;
    bool eaten;
  };
  const Case cases[] = {
      {0, 3, CELL, true},
      {6, 5, CELL, true},
      {1, 4, CELL, true},  // player kind eats 3..5
      {4, 0, CELL, true},
      {3, 2, CELL, true},  // enemies eat 0..2
      {0, 0, CELL, false},
      {4, 3, CELL, false},
      {3, 5, CELL, false},  // never their own side's
      {0, 3, cell_code(4, 7), false},
      {5, 0, cell_code(5, 6), false},  // another cell
  };
  for (const Case& c : cases) {
    World w;
    w.put_serpent(c.eater, 4, CELL);
    // In the last two cases this puts the egg's cell into the ring at an entry other than the
    // head's, so a search through the whole ring would wrongly eat it.
    w.g.serpents.ring_cell[c.eater][24 - 4] = c.egg_cell;  // only the head's cell counts
    // 'z' is the direction that eats wherever the head stands in the cell, so the unset position
    // cannot spoil a case.
    w.g.serpents.serpent_dir[c.eater] = 'z';
    w.put_egg(c.egg, c.egg_cell);
    w.eat(c.eater);
    EXPECT_EQ(w.g.eggs.egg_present[c.egg], c.eaten ? 0 : 1) << c.eater << " eats " << c.egg;
    if (!c.eaten) continue;
    // Eggs 0 to 2 are the player side's and 3 to 5 the enemies'; each side has one splat, with its
    // own frame count and egg index.
    bool player_side_egg = c.egg < 3;
    EXPECT_EQ(player_side_egg ? w.g.eggs.player_splat_frames : w.g.eggs.enemy_splat_frames, 5);
    EXPECT_EQ(player_side_egg ? w.g.eggs.player_splat_egg : w.g.eggs.enemy_splat_egg, c.egg);
  }
}

// --- Splats ---

// The frames drawn at egg e's place, one splat step after another, until its count runs out.
std::vector<int> splat_frames_shown(World& w, int e) {
  std::vector<int> shown;
  // A reference, so that the loop sees egg_splat_step count it down; the limit of 10 ends the loop
  // if it never reaches 0.
  auto& frames = e < 3 ? w.g.eggs.player_splat_frames : w.g.eggs.enemy_splat_frames;
  for (int i = 0; frames != 0 && i < 10; ++i) {
    egg_splat_step(w.g, e);
    auto drawn = w.block(w.g.eggs.egg_screen[e], 10, 3);
    // -1 stays when the 10 rows of 3 bytes match no record, and it then fails the caller's
    // comparison.
    int which = -1;
    for (int k = 0; k < 6 && which < 0; ++k)
      if (drawn == std::vector<std::uint8_t>(splat_frame_records[std::size_t(k)].begin(),
                                             splat_frame_records[std::size_t(k)].end()))
        which = k;
    shown.push_back(which);
  }
  return shown;
}

TEST(Splats, AnEggEatenByASerpentCrumblesFromFrameOneWithItsChirp) {
  World w;
  std::vector<ToneEvent> tones;
  w.m.set_tone_log(&tones);
  w.put_serpent(0, 4, CELL);
  w.g.serpents.serpent_dir[0] = 'z';
  w.put_egg(3, CELL);
  // The egg is drawn before it is eaten, so the splat has a picture to cover and wipe.
  draw_eggs(w.g);
  w.eat(0);
  // Eating by a serpent sets five frames of the six, so the splat begins at frame 1. The chirp
  // loses its first step with it: three tones beginning at 1150, where the frog's full splash has
  // four beginning at 1200.
  EXPECT_EQ(splat_frames_shown(w, 3), (std::vector<int>{1, 2, 3, 4, 5}));
  ASSERT_EQ(tones.size(), 3u);  // the enemy egg chirp has steps 0..3
  EXPECT_EQ(tones[0].divisor, 1150);
  EXPECT_EQ(tones[2].divisor, 900);
  const auto& blank = splat_frame_records[5];
  EXPECT_EQ(w.block(w.g.eggs.egg_screen[3], 10, 3),
            std::vector<std::uint8_t>(blank.begin(), blank.end()))
      << "the last frame wipes the place";
}

TEST(Splats, ThePlayersEggEatenByAnEnemyUsesThePlayerSideSplat) {
  World w;
  std::vector<ToneEvent> tones;
  w.m.set_tone_log(&tones);
  w.put_serpent(5, 7, CELL);
  w.g.serpents.serpent_dir[5] = 'z';
  w.put_egg(0, CELL);
  w.eat(5);
  EXPECT_EQ(w.g.eggs.enemy_splat_frames, 0);
  EXPECT_EQ(splat_frames_shown(w, 0), (std::vector<int>{1, 2, 3, 4, 5}));
  ASSERT_EQ(tones.size(), 3u);
  // The player side's chirp has its own divisors: it begins at 2100, not at the enemy side's 1150.
  EXPECT_EQ(tones[0].divisor, 2100);
}

TEST(Splats, TheFrogEatsEnemyEggsInItsCellFromTheFullSplash) {
  World w;
  std::vector<ToneEvent> tones;
  w.m.set_tone_log(&tones);
  // Both eggs lie in one cell, so the check on egg 0 shows that the choice is made by side and not
  // by place alone.
  w.put_egg(0, CELL);
  w.put_egg(4, CELL);
  w.g.frog.frog_cell = cell_code(4, 7);
  frog_eats_enemy_eggs(w.g);
  EXPECT_EQ(w.g.eggs.egg_present[4], 1) << "the frog is in the next cell";

  w.g.frog.frog_cell = CELL;
  frog_eats_enemy_eggs(w.g);
  EXPECT_EQ(w.g.eggs.egg_present[4], 0);
  EXPECT_EQ(w.g.eggs.egg_present[0], 1) << "the frog's move eats the player's egg, not this";
  EXPECT_EQ(w.g.eggs.enemy_splat_egg, 4);
  // The frog's splash has all six frames, one more than a serpent's, and so shows frame 0 first.
  EXPECT_EQ(splat_frames_shown(w, 4), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(tones.size(), 4u);
  EXPECT_EQ(tones[0].divisor, 1200);
}

TEST(Splats, AStepWithNoFramesLeftDrawsNothing) {
  World w;
  std::vector<ToneEvent> tones;
  w.m.set_tone_log(&tones);
  w.g.eggs.enemy_splat_egg = 3;
  // The egg is given a place on the screen so that a picture drawn by mistake would show up in the
  // comparison below.
  w.g.eggs.egg_screen[3] = std::int16_t(screen_offset(100, 51));
  egg_splat_step(w.g, 3);
  // The count stays at 0 and does not go below it.
  EXPECT_EQ(w.g.eggs.enemy_splat_frames, 0);
  EXPECT_EQ(w.screen(), std::vector<std::uint8_t>(0x4000, 0));
  EXPECT_TRUE(tones.empty());
}

// --- With the serpents' and the score's own operations in place ---

TEST(EnemyEggs, AnEnemyLaysOutOfItsTailAndTheEggHatchesIntoANewEnemy) {
  World w;
  w.put_serpent(3, 5, CELL);
  // At level 0: one step to start the cycle, 50 to wait and 50 to lay.
  for (int i = 0; i < 1 + 50 + 50; ++i) w.enemy_step(3);
  ASSERT_EQ(w.g.eggs.egg_present[3], 1);
  // The egg takes the tail segment with it, so length 5 becomes 4.
  EXPECT_EQ(w.g.serpents.serpent_length[3], 4);
  EXPECT_EQ(w.g.eggs.egg_laying[3], 0) << "the lost segment ends the cycle";
  w.g.serpents.serpent_alive[3] = 0;  // the layer dies; its egg hatches all the same
  w.g.state.live_enemy_count = 0;
  // The hatching timer is 600 at level 0. Stopping at 599 shows that the egg hatches on the 600th
  // step and not before.
  for (int i = 0; i < 599; ++i) w.enemy_step(3);
  EXPECT_EQ(w.g.eggs.egg_present[3], 1);
  w.enemy_step(3);
  EXPECT_EQ(w.g.eggs.egg_present[3], 0);
  EXPECT_EQ(w.g.state.live_enemy_count, 1);
  // The new enemy takes the slot with the egg's own number, here the one its dead layer left.
  EXPECT_EQ(w.g.serpents.serpent_alive[3], 1);
  EXPECT_EQ(w.g.serpents.serpent_length[3], 2);
}

TEST(EatEggs, EatersGrowBelowSevenWhileGrowthIsOnAndThePlayerSideScores) {
  struct Case {
    int eater, length, growth, level;
    int length_after, score;
  };
  // An egg is worth 150 * (level + 1) to the player's side: 600 on level 3, 300 on level 1 and 150
  // on level 0. Length 7 stays 7 with growth on, and 3 and 6 stay as they are with growth off; the
  // score does not depend on either.
  const Case cases[] = {
      {0, 4, 1, 3, 5, 600}, {0, 7, 1, 0, 7, 150}, {6, 3, 0, 1, 3, 300},
      {4, 5, 1, 3, 6, 0},   {4, 6, 0, 3, 6, 0},
  };
  for (const Case& c : cases) {
    World w;
    w.g.state.level_number = std::uint8_t(c.level);
    w.g.state.egg_growth_enabled = std::int16_t(c.growth);
    w.put_serpent(c.eater, c.length, CELL);
    w.g.serpents.serpent_dir[c.eater] = 'z';
    // The egg comes from the side opposite the eater, since neither side eats its own.
    w.put_egg(is_player_kind(c.eater) ? 3 : 0, CELL);
    w.eat(c.eater);
    EXPECT_EQ(w.g.serpents.serpent_length[c.eater], c.length_after)
        << c.eater << " length " << c.length;
    EXPECT_EQ(w.g.state.score_units, c.score) << c.eater << " on level " << c.level;
  }
}

}  // namespace
