// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "core/art/frog_art.h"
#include "core/game/eggs_frog/egg_pictures.h"
#include "core/game/game.h"
#include "core/pc/display.h"
#include "support/test_support.h"

namespace {

using Want = std::function<bool(int)>;

// A seed whose next draws satisfy `want` in order.
std::uint16_t seed_for(const std::vector<Want>& want) {
  // Tries seeds in rising order, so the smallest match is returned. If none fits, the test is
  // marked failed and 0 is returned, which lets the caller run on to its end.
  for (int s = 0; s < 65536; ++s) {
    // The draws advance this copy, so s still holds the seed to hand back.
    std::uint16_t x = std::uint16_t(s);
    bool ok = true;
    // One draw is used up per entry, so an entry that accepts anything still matters: it keeps the
    // later conditions lined up with the later draws.
    for (const Want& w : want)
      if (!w(next_random(x))) {
        ok = false;
        break;
      }
    if (ok) return std::uint16_t(s);
  }
  ADD_FAILURE() << "no seed gives the wanted draws";
  return 0;
}

Want any() {
  return [](int) { return true; };
}
Want mod_is(int m, int v) {
  return [=](int r) { return r % m == v; };
}
Want mod_at_least(int m, int v) {
  return [=](int r) { return r % m >= v; };
}

// Cell code built from a 1-based place: the row counts hundreds and the column is stored from 0.
// Column 5, row 5 gives 504, and its right neighbour 505.
std::int16_t code_of(int col, int row) { return std::int16_t(100 * row + col - 1); }
// Screen offset of the top left pixel of a frog resting in the cell. Cells are 24 pixels wide and
// 16 high, so column 5, row 5 starts at x 104, y 88.
std::uint16_t cell_screen(int col, int row) {
  return screen_offset(24 * (col - 1) + 8, 16 * (row - 1) + 24);
}

class FrogTest : public ::testing::Test {
 protected:
  // The order of these members matters: the game is built on the machine, and f is a reference
  // into the game, so each needs the one before it.
  TestMachine m;
  Game g{m};
  Frog& f = g.frog;

  void SetUp() override {
    // The game holds plain pointers to the art here. The order within the set is up, down, left,
    // right, which facing() relies on.
    for (std::size_t i = 0; i < 4; ++i) g.sprites.frog_sprites[i] = FROG_SET_A[i].data();
    f.frog_idle_odds = 1;  // every roll starts an action
  }

  // Direction bytes are the letters 'a' up, 'z' down, 'k' left and 'l' right. Anything that is not
  // one of the first three falls through to the right-facing picture.
  Sprite facing(std::uint8_t dir) const {
    return g.sprites.frog_sprites[dir == 'a' ? 0 : dir == 'z' ? 1 : dir == 'k' ? 2 : 3];
  }

  // Call this last before the tick under test, since any draw in between would shift the
  // conditions. A tick that starts an action draws the idle roll first. A wandering frog then
  // draws its direction and the double-hop roll; a frog with an egg to go for draws the double-hop
  // roll straight away.
  void steer(const std::vector<Want>& want) { g.state.random_seed = seed_for(want); }

  // Resting in the maze at 1-based (col, row) of the current maze, facing dir.
  void rest_in(int col, int row, std::uint8_t dir) {
    f.frog_col = std::int16_t(col);
    f.frog_row = std::int16_t(row);
    f.frog_cell = code_of(col, row);
    // The wall flags are copied from the current maze, with 0-based row and column, so that a hop
    // from here finds the same walls as one that arrived in play.
    const CellWalls& w = cell_walls[maze_cell(g, row - 1, col - 1)];
    f.frog_wall_left = w.left, f.frog_wall_down = w.down;
    f.frog_wall_right = w.right, f.frog_wall_up = w.up;
    f.frog_screen = std::int16_t(cell_screen(col, row));
    f.frog_in_maze = 1, f.frog_visible = 1, f.frog_busy = 0, f.frog_step = 0;
    f.frog_dir = dir;
    f.frog_sprite = facing(dir);
  }

  // Sets the place and the resting state only. frog_cell, frog_dir, the wall flags and frog_screen
  // keep whatever an earlier case left in them, so a test that depends on one must set it itself.
  void outside_at(int col, int row) {
    f.frog_col = std::int16_t(col);
    f.frog_row = std::int16_t(row);
    f.frog_in_maze = 0, f.frog_visible = 0, f.frog_busy = 0, f.frog_step = 0,
    f.frog_action = FROG_WAITING_OUTSIDE;
  }

  // Fills just the presence flag and the cell, using the same code as frog_cell so that the two
  // can be compared directly.
  void egg_at(int e, int col, int row) {
    g.eggs.egg_present[std::size_t(e)] = 1;
    g.eggs.egg_cell[std::size_t(e)] = code_of(col, row);
  }

  // Ticks from the start of an action to its end; returns the number of ticks.
  int run_action() {
    // A resting frog has frog_busy at 0, so the first tick must run before the flag is tested. The
    // limit of 100 turns an action that never ends into a wrong count instead of a hang.
    int n = 0;
    do {
      frog_tick(g);
      ++n;
    } while (f.frog_busy && n < 100);
    return n;
  }

  bool screen_blank() const {
    for (auto b : m.screen())
      if (b) return false;
    return true;
  }

  // Whether the 12 x 4 bytes at o hold the sprite record's pixels.
  bool shows(std::uint16_t o, Sprite s) const {
    // A sprite record starts with its row count and its width in bytes, followed by the pixel
    // bytes row by row. The offset moves down through next_row while b walks along the row.
    const int rows = s[0], width = s[1];
    for (int r = 0; r < rows; ++r, o = next_row(o))
      for (int b = 0; b < width; ++b)
        if (m.screen()[std::size_t(o + b)] != s[2 + r * width + b]) return false;
    return true;
  }
};

TEST_F(FrogTest, EdgePlacesAreTiedToTheSide) {
  std::set<std::pair<int, int>> seen;
  // Marker values that the edge choice has no reason to produce, so a write to either field shows
  // up at the end.
  f.frog_cell = 555;
  f.frog_wall_up = 1;
  // Running through all 65536 seeds makes the collected set complete, so the comparison catches a
  // missing place as well as an extra one.
  for (int s = 0; s < 65536; ++s) {
    g.state.random_seed = std::uint16_t(s);
    frog_pick_edge(g);
    seen.insert({f.frog_col, f.frog_row});
  }
  // Left and right have three rows each, and top and bottom seven columns each. The corner (0, 0)
  // belongs to both left and top and the set keeps it once, which leaves 19 places.
  std::set<std::pair<int, int>> expected;
  for (int row : {0, 4, 8}) expected.insert({0, row});
  for (int row : {1, 5, 9}) expected.insert({14, row});
  for (int col = 0; col <= 12; col += 2) expected.insert({col, 0});
  for (int col = 1; col <= 13; col += 2) expected.insert({col, 12});
  EXPECT_EQ(seen, expected);
  // Only the place changes.
  EXPECT_EQ(f.frog_cell, 555);
  EXPECT_EQ(f.frog_wall_up, 1);
}

TEST_F(FrogTest, LevelStartSetsWakeTickAndOddsAndPutsTheFrogOutside) {
  struct Case {
    std::uint8_t level;
    int wake, odds;
  };
  // The values follow gate_tick + 30 * level for the wake tick and 150 - 6 * level for the odds,
  // with 10 as the floor. Level 5 gives 157 + 150 = 307 and 150 - 30 = 120; level 24 would give 6
  // and is held at 10. Level -56 gives 150 + 336 = 486.
  const Case cases[] = {{0, 157, 150},  {5, 307, 120},         {23, 847, 12}, {24, 877, 10},
                        {40, 1357, 10}, {200, 157 - 1680, 486}};  // byte 200 reads as level -56
  for (const Case& c : cases) {
    // Starting from a busy frog inside the maze makes the zeros checked below the work of
    // frog_level_start.
    rest_in(5, 5, 'a');
    f.frog_busy = 1;
    g.state.level_number = c.level;
    g.state.gate_tick = 157;
    frog_level_start(g);
    EXPECT_EQ(f.frog_wake_tick, c.wake) << int(c.level);
    EXPECT_EQ(f.frog_idle_odds, c.odds) << int(c.level);
    EXPECT_EQ(f.frog_in_maze, 0);
    EXPECT_EQ(f.frog_visible, 0);
    EXPECT_EQ(f.frog_busy, 0);
    EXPECT_EQ(f.frog_action, FROG_WAITING_OUTSIDE);
    EXPECT_FALSE(cell_inside(f.frog_col, f.frog_row));
  }
}

TEST_F(FrogTest, NextCellsInsideWrapAroundTheEdges) {
  struct Case {
    int col, row;
    std::uint8_t dir;
    bool next, two;
  };
  // The maze spans columns 1 to 13 and rows 1 to 11. Going right from column 12, the next cell is
  // 13 and inside, while the second is 14 and outside.
  const Case cases[] = {
      {5, 5, 'l', true, true}, {12, 5, 'l', true, false}, {13, 5, 'l', false, false},
      {3, 5, 'k', true, true}, {2, 5, 'k', true, false},  {1, 5, 'k', false, false},
      {5, 3, 'a', true, true}, {5, 2, 'a', true, false},  {5, 1, 'a', false, false},
      {5, 9, 'z', true, true}, {5, 10, 'z', true, false}, {5, 11, 'z', false, false},
  };
  for (const Case& c : cases) {
    rest_in(c.col, c.row, c.dir);
    EXPECT_EQ(frog_next_cell_inside(g), c.next) << c.col << "," << c.row << " " << c.dir;
    EXPECT_EQ(frog_two_cells_inside(g), c.two) << c.col << "," << c.row << " " << c.dir;
    // Both questions are pure look-aheads: place and direction must come back unchanged, or asking
    // would move the frog.
    EXPECT_EQ(f.frog_col, c.col);
    EXPECT_EQ(f.frog_row, c.row);
    EXPECT_EQ(f.frog_dir, c.dir);
  }
  // Adding 13 to a column or 11 to a row is a step back by wrapping: 18 becomes 4 modulo 14, and
  // 14 becomes 2 modulo 12. Column 14 becomes 0, which lies outside.
  EXPECT_TRUE(cell_inside(5 + 13, 5));   // one column left of 5
  EXPECT_TRUE(cell_inside(5, 3 + 11));   // one row up from 3
  EXPECT_FALSE(cell_inside(1 + 13, 5));  // left of column 1: outside
}

TEST_F(FrogTest, WalksAlongTheEdgeAndComesIn) {
  struct Step {
    int action;
    std::uint8_t dir;
    int col, row;
  };
  struct Case {
    int col, row;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      // Column 1 still counts as the left side, so it waits twice before turning down.
      {0,
       0,
       {{FROG_WAITING_OUTSIDE, 'l', 1, 0},
        {FROG_WAITING_OUTSIDE, 'l', 2, 0},
        {FROG_COMING_IN, 'z', 2, 1}}},
      {13, 12, {{FROG_WAITING_OUTSIDE, 'k', 12, 12}, {FROG_COMING_IN, 'a', 12, 11}}},
  };
  for (const Case& c : cases) {
    m.clear_screen();
    outside_at(c.col, c.row);
    // The steps continue from one another, each starting where the last action left the frog, so
    // their order in the table is part of the case.
    for (const Step& s : c.steps) {
      const bool coming_in = s.action == FROG_COMING_IN;
      // Checked before each action, so it covers the waits that came earlier. Coming in is the
      // last step of each case, which is why its drawing does not disturb this.
      EXPECT_TRUE(screen_blank()) << "an unseen frog drew something";
      const int ticks = run_action();
      EXPECT_EQ(f.frog_action, s.action);
      EXPECT_EQ(f.frog_dir, s.dir);
      EXPECT_EQ(f.frog_col, s.col);
      EXPECT_EQ(f.frog_row, s.row);
      EXPECT_EQ(f.frog_cell, code_of(s.col, s.row));
      // Walking one place along the edge takes 12 ticks. Coming in takes 6 ticks upright and 12
      // sideways.
      EXPECT_EQ(ticks, coming_in ? (s.dir == 'a' || s.dir == 'z' ? 6 : 12) : 12);
      EXPECT_EQ(f.frog_in_maze, coming_in ? 1 : 0);
      EXPECT_EQ(f.frog_visible, coming_in ? 1 : 0);
    }
    // In its first cell it sits facing the way it came in.
    EXPECT_EQ(f.frog_sprite, facing(f.frog_dir));
    EXPECT_EQ(f.frog_screen, std::int16_t(cell_screen(f.frog_col, f.frog_row)));
    EXPECT_TRUE(shows(std::uint16_t(f.frog_screen), f.frog_sprite));
  }
}

TEST_F(FrogTest, ComingInShowsTheSlidingFramesInTurn) {
  // From column 0 the frog enters to the right into column 1.
  outside_at(0, 5);
  for (int t = 0; t < 12; ++t) {
    frog_tick(g);
    // Each frame lasts two ticks: ticks 0 and 1 show frame 0, and tick 10 shows frame 5. Tick 11
    // ends the action and puts the resting picture in place, so it is checked after the loop.
    if (t < 11) {
      EXPECT_EQ(f.frog_sprite, frog_come_in_frame(colour_set_in_use(g), 'l', t / 2)) << t;
      // The offset stays that of the first cell throughout; the sliding is in the pictures, not in
      // the position.
      EXPECT_TRUE(shows(cell_screen(1, 5), f.frog_sprite)) << t;
    }
  }
  EXPECT_EQ(f.frog_busy, 0);
  EXPECT_EQ(f.frog_sprite, facing('l'));
}

TEST_F(FrogTest, EachActionTakesItsTicks) {
  struct Case {
    const char* what;
    int col, row;
    bool in_maze;
    std::uint8_t dir;
    int egg_col, egg_row;  // 0: no egg, the frog wanders
    int pick;              // a wandering frog's direction roll
    int action, ticks;
    int end_col, end_row;  // where a hop or a coming in ends
    int moved;             // how far a hop moved frog_screen
  };
  // A hop of one column moves the offset by 6 bytes, as 24 pixels at four to a byte, and a hop of
  // one row by 640. The end cells of the two "go out" cases are not compared, because the frog is
  // then put at an edge place.
  const Case cases[] = {
      {"hop right", 5, 5, true, 'a', 10, 5, 0, FROG_HOPPING, 6, 6, 5, 6},
      {"hop left", 5, 5, true, 'a', 1, 5, 0, FROG_HOPPING, 6, 4, 5, -6},
      {"hop up", 5, 5, true, 'k', 5, 1, 0, FROG_HOPPING, 8, 5, 4, -640},
      {"hop down", 5, 5, true, 'k', 5, 11, 0, FROG_HOPPING, 8, 5, 6, 640},
      {"come in sideways", 0, 5, false, 'a', 0, 0, 0, FROG_COMING_IN, 12, 1, 5, 0},
      {"come in upright", 2, 0, false, 'a', 0, 0, 0, FROG_COMING_IN, 6, 2, 1, 0},
      {"go out sideways", 1, 11, true, 'a', 0, 0, 0, FROG_GOING_OUT, 12, 0, 0, 0},
      {"go out upright", 5, 11, true, 'l', 0, 0, 5, FROG_GOING_OUT, 6, 0, 0, 0},
      {"wait outside", 0, 0, false, 'a', 0, 0, 0, FROG_WAITING_OUTSIDE, 12, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Eggs from the case before would otherwise draw the frog off, and the wandering cases need
    // none at all.
    g.eggs = EggRecords{};
    if (c.in_maze)
      rest_in(c.col, c.row, c.dir);
    else
      outside_at(c.col, c.row), f.frog_dir = c.dir;
    if (c.egg_col) egg_at(0, c.egg_col, c.egg_row);
    // The second condition is the direction roll of a wandering frog. With an egg the same draw is
    // the double-hop roll, and its 0 would allow two hops, but these eggs share the frog's row or
    // column, which rules that out.
    steer({any(), mod_is(15, c.pick), mod_at_least(15, 2)});
    const std::int16_t start_cell = f.frog_cell, start_screen = f.frog_screen;

    frog_tick(g);
    EXPECT_EQ(f.frog_action, c.action);
    int ticks = 1;
    while (f.frog_busy && ticks < 100) {
      // During a hop frog_cell goes on naming the cell the frog left. It changes in the same tick
      // that clears frog_busy.
      if (c.action == FROG_HOPPING) {
        EXPECT_EQ(f.frog_cell, start_cell) << "moved before the hop ended";
      }
      frog_tick(g);
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks);
    if (c.action == FROG_GOING_OUT) {
      // Gone: unseen outside, still naming the cell it left.
      EXPECT_EQ(f.frog_in_maze, 0);
      EXPECT_EQ(f.frog_visible, 0);
      EXPECT_EQ(f.frog_action, FROG_WAITING_OUTSIDE);
      EXPECT_EQ(f.frog_cell, start_cell);
      EXPECT_FALSE(cell_inside(f.frog_col, f.frog_row));
      continue;
    }
    EXPECT_EQ(f.frog_col, c.end_col);
    EXPECT_EQ(f.frog_row, c.end_row);
    if (c.action == FROG_HOPPING) {
      EXPECT_EQ(f.frog_screen - start_screen, c.moved);
      EXPECT_EQ(f.frog_screen, std::int16_t(cell_screen(c.end_col, c.end_row)));
      EXPECT_EQ(f.frog_cell, code_of(c.end_col, c.end_row));
    }
  }
}

TEST_F(FrogTest, WanderingNeverTurnsBackAndAvoidsTheCornerWalls) {
  struct Case {
    int col, row;
    std::uint8_t before;
    int roll;
    std::uint8_t after;
  };
  // Roll 5 asks for down: facing left gives 'z', but facing up that would be a turn back, so the
  // frog goes 'l'. In a corner an upright result is swapped for a sideways one, right in the
  // left-hand corners and left in the right-hand ones, so roll 5 at (1, 11) facing right gives
  // 'l'.
  const Case cases[] = {
      {5, 5, 'a', 2, 'k'},   {5, 5, 'l', 2, 'z'},  // no straight turn back
      {5, 5, 'k', 5, 'z'},   {5, 5, 'a', 5, 'l'},    {5, 5, 'a', 9, 'l'},   {5, 5, 'k', 9, 'a'},
      {5, 5, 'k', 13, 'a'},  {5, 5, 'z', 13, 'z'},   {5, 5, 'z', 14, 'z'},  {1, 11, 'l', 5, 'l'},
      {1, 11, 'k', 13, 'l'}, {1, 11, 'a', 0, 'k'},  // lower left corner
      {1, 1, 'k', 6, 'l'},   {13, 1, 'k', 9, 'k'},   {13, 11, 'z', 0, 'k'}, {13, 11, 'a', 5, 'l'},
      {13, 11, 'l', 5, 'k'}, {13, 11, 'k', 13, 'k'},  // lower right: down and up become left
      {2, 11, 'l', 5, 'z'},                           // not a corner
  };
  for (const Case& c : cases) {
    rest_in(c.col, c.row, c.before);
    // The direction is picked directly, without a tick, so there is no idle roll and the first
    // draw is already the direction.
    steer({mod_is(15, c.roll)});
    frog_pick_direction(g);
    EXPECT_EQ(f.frog_dir, c.after)
        << c.col << "," << c.row << " " << c.before << " roll " << c.roll;
    EXPECT_EQ(f.frog_sprite, facing(c.after));
    // A sideways hop covers 24 pixels in 6 steps, and an upright one 16 pixels in 8.
    EXPECT_EQ(f.frog_move_steps, c.after == 'k' || c.after == 'l' ? 6 : 8);
  }
}

TEST_F(FrogTest, InTheLowerLeftCornerARollLeftTakesTheFrogOut) {
  rest_in(1, 11, 'a');
  // Roll 1 asks for left, which is open to a frog facing up, and from column 1 that leads out of
  // the maze.
  steer({any(), mod_is(15, 1), any()});
  frog_tick(g);
  EXPECT_EQ(f.frog_dir, 'k');
  EXPECT_EQ(f.frog_action, FROG_GOING_OUT);
  // frog_in_maze drops in the first tick of going out, while the frog is still on its way.
  EXPECT_EQ(f.frog_in_maze, 0);
}

TEST_F(FrogTest, HeadsForThePlayersEgg) {
  struct Case {
    const char* what;
    std::uint8_t before;
    int egg_col, egg_row;  // frog at 6, 6
    std::uint8_t after;
  };
  // The longer distance decides, and a tie goes to the upright way: (8, 8) is two off both ways
  // and gives 'z'. If that would turn the frog straight back, it takes the other axis instead, so
  // facing up with the egg at (8, 10) gives 'l'. With no distance on that other axis, the sideways
  // reversals end in 'a'.
  const Case cases[] = {
      {"egg to the right", 'a', 9, 6, 'l'},
      {"egg to the right, facing left", 'k', 9, 6, 'a'},
      {"egg to the left, facing right", 'l', 2, 6, 'a'},
      {"egg below, farther than across", 'k', 8, 10, 'z'},
      {"egg below, facing up", 'a', 8, 10, 'l'},
      {"egg above, facing down", 'z', 4, 3, 'k'},
      {"equal distances", 'k', 8, 8, 'z'},
      {"equal distances, facing away from the upright way", 'a', 8, 8, 'l'},
      {"farther across than up", 'z', 1, 4, 'k'},
      {"farther across, facing away", 'l', 1, 4, 'a'},
      {"in the egg's cell", 'k', 6, 6, 'a'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.eggs = EggRecords{};
    rest_in(6, 6, c.before);
    egg_at(1, c.egg_col, c.egg_row);  // egg 0 absent: the search goes on to 1
    // A second egg is present as well and must not replace egg 1 as the target.
    egg_at(2, 13, 11);
    // A roll of 2 or more rules out a double hop, so the step count belongs to a single one.
    steer({any(), mod_at_least(15, 2)});
    frog_tick(g);
    EXPECT_EQ(f.frog_wandering, 0);
    EXPECT_EQ(f.frog_target_egg, 1);
    EXPECT_EQ(f.frog_dir, c.after);
    EXPECT_EQ(f.frog_sprite, facing(c.after));
    EXPECT_EQ(f.frog_move_steps, c.after == 'k' || c.after == 'l' ? 6 : 8);
    EXPECT_EQ(f.frog_action, FROG_HOPPING);
  }
}

TEST_F(FrogTest, DoubleHopsOnlyWhenFarFromTheEggBothWays) {
  struct Case {
    const char* what;
    int egg_col, egg_row;  // frog at 3, 3 facing left; 0: no egg
    int roll;
    std::uint8_t dir;
    bool twice;
  };
  // A double hop needs a roll of 0 or 1 and at least three cells to go both across and down. The
  // egg at (6, 9) is 3 and 6 away and qualifies; (5, 9) is only 2 across. For (9, 5) the frog
  // wants to go right, but it faces left and so turns down.
  const Case cases[] = {
      {"far both ways, roll 0", 9, 9, 0, 'z', true},
      {"far both ways, roll 1", 6, 9, 1, 'z', true},
      {"far both ways, roll 2", 9, 9, 2, 'z', false},
      {"only two columns across", 5, 9, 0, 'z', false},
      {"only two rows down (facing left, so not right)", 9, 5, 0, 'z', false},
      {"wandering", 0, 0, 0, 'z', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.eggs = EggRecords{};
    rest_in(3, 3, 'k');
    if (c.egg_col) {
      egg_at(0, c.egg_col, c.egg_row);
      steer({any(), mod_is(15, c.roll)});
    } else {
      // The third draw gives the wandering frog the roll that would allow a double hop, to show
      // that it still makes one.
      steer({any(), mod_is(15, 5), mod_is(15, c.roll)});  // wanders down
    }
    frog_tick(g);
    EXPECT_EQ(f.frog_dir, c.dir);
    EXPECT_EQ(f.frog_double_hop, c.twice ? 1 : 0);
    const bool across = c.dir == 'l';
    const int steps = across ? 6 : 8;
    int ticks = 1;
    while (f.frog_busy && ticks < 100) {
      frog_tick(g);
      // Every case goes down, so a single hop is 8 ticks and a double one 16. Tick 8 ends the
      // first half: frog_double_hop is spent, but the frog stays busy.
      if (++ticks == steps && c.twice) {
        // Half way the first cell is committed and the frog hops on.
        EXPECT_EQ(f.frog_cell, code_of(3, 4));
        EXPECT_EQ(f.frog_busy, 1);
        EXPECT_EQ(f.frog_double_hop, 0);
      }
    }
    const int cells = c.twice ? 2 : 1;
    EXPECT_EQ(ticks, steps * cells);
    const int end_col = across ? 3 + cells : 3, end_row = across ? 3 : 3 + cells;
    EXPECT_EQ(f.frog_col, end_col);
    EXPECT_EQ(f.frog_row, end_row);
    EXPECT_EQ(f.frog_cell, code_of(end_col, end_row));
    EXPECT_EQ(f.frog_screen, std::int16_t(cell_screen(end_col, end_row)));
  }
}

TEST_F(FrogTest, EatsThePlayersEggOnArrival) {
  for (bool eaten_meanwhile : {false, true}) {
    SCOPED_TRACE(eaten_meanwhile ? "egg already gone" : "egg there");
    g.eggs = EggRecords{};
    rest_in(5, 5, 'a');
    egg_at(1, 6, 5);
    steer({any(), mod_at_least(15, 2)});
    // A sideways hop takes 6 ticks, so after five the frog is still in the air and the egg must be
    // untouched.
    for (int t = 0; t < 5; ++t) frog_tick(g);
    EXPECT_EQ(g.eggs.egg_present[1], 1);
    EXPECT_EQ(g.eggs.player_splat_frames, 0);
    // Only the cell counts: an egg eaten under the frog's nose still splats when it lands.
    if (eaten_meanwhile) g.eggs.egg_present[1] = 0;
    frog_tick(g);
    EXPECT_EQ(f.frog_busy, 0);
    EXPECT_EQ(f.frog_cell, code_of(6, 5));
    EXPECT_EQ(g.eggs.egg_present[1], 0);
    EXPECT_EQ(g.eggs.player_splat_egg, 1);
    EXPECT_EQ(g.eggs.player_splat_frames, 6);
  }
}

TEST_F(FrogTest, CaughtOnlyWhenRestingWithTheHeadNearTheMiddle) {
  struct Case {
    const char* what;
    int x, y;
    bool busy = false, outside = false, dying = false, other_cell = false, bursting = false;
    bool caught = true;
  };
  // The flags default to a frog that can be caught, so each failing case changes one thing. The
  // catch works from x 8 to 16 and y 4 to 12 with both ends included, while x 6, x 17 and y 3
  // miss.
  const Case cases[] = {
      {.what = "middle", .x = 12, .y = 8},
      {.what = "x 8", .x = 8, .y = 8},
      {.what = "x 16", .x = 16, .y = 8},
      {.what = "y 4", .x = 12, .y = 4},
      {.what = "y 12", .x = 12, .y = 12},
      {.what = "x 6", .x = 6, .y = 8, .caught = false},
      {.what = "x 17", .x = 17, .y = 8, .caught = false},
      {.what = "y 3", .x = 12, .y = 3, .caught = false},
      {.what = "hopping", .x = 12, .y = 8, .busy = true, .caught = false},
      {.what = "outside", .x = 12, .y = 8, .outside = true, .caught = false},
      {.what = "serpent dying", .x = 12, .y = 8, .dying = true, .caught = false},
      {.what = "another cell", .x = 12, .y = 8, .other_cell = true, .caught = false},
      {.what = "already bursting", .x = 12, .y = 8, .bursting = true, .caught = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.clear_screen();
    rest_in(5, 5, 'a');
    // The frog is drawn first, so the screen tells whether the call left it alone or wiped it.
    blit_copy(m, f.frog_sprite, std::uint16_t(f.frog_screen));
    // Must be set for every case, as a catch leaves 5 here and the next case would count as
    // already bursting.
    f.frog_splat_frames = c.bursting ? 2 : 0;
    f.frog_busy = c.busy;
    f.frog_in_maze = !c.outside;
    auto& t = g.serpents;
    // Serpent cells count from 0, so 4 and 4 name the frog's column 5 and row 5.
    t.serpent_col[3] = c.other_cell ? 5 : 4;
    t.serpent_row[3] = 4;
    t.serpent_x[3] = std::int16_t(c.x);
    t.serpent_y[3] = std::int16_t(c.y);
    t.serpent_dying[3] = c.dying;
    t.serpent_length[3] = 4;
    const std::int16_t screen = f.frog_screen;
    frog_caught(g, 3, CATCHER_GROWS);
    if (!c.caught) {
      EXPECT_EQ(f.frog_splat_frames, c.bursting ? 2 : 0);
      EXPECT_EQ(f.frog_col, 5);
      EXPECT_TRUE(shows(std::uint16_t(screen), facing('a')));
      continue;
    }
    EXPECT_EQ(f.frog_splat_frames, 5);
    EXPECT_FALSE(shows(std::uint16_t(screen), facing('a')));
    // The place moves to the edge at once, although the burst has still to be shown in the old
    // cell.
    EXPECT_EQ(f.frog_in_maze, 0);
    EXPECT_EQ(f.frog_visible, 0);
    EXPECT_EQ(f.frog_busy, 0);
    EXPECT_EQ(f.frog_action, FROG_WAITING_OUTSIDE);
    EXPECT_FALSE(cell_inside(f.frog_col, f.frog_row));
    // The burst is shown where the frog sat, and the cell still names it.
    EXPECT_EQ(f.frog_screen, screen);
    EXPECT_EQ(f.frog_cell, code_of(5, 5));
  }
}

TEST_F(FrogTest, BurstShowsFiveFramesThenTheFrogWaitsUnseen) {
  // With the fixture's odds of 1 every roll would start an action; this test needs a tick in which
  // the frog goes on resting.
  f.frog_idle_odds = 150;
  rest_in(5, 5, 'z');
  const auto screen = std::uint16_t(f.frog_screen);
  blit_copy(m, f.frog_sprite, screen);
  g.serpents.serpent_col[0] = 4;
  g.serpents.serpent_row[0] = 4;
  g.serpents.serpent_x[0] = 12;
  g.serpents.serpent_y[0] = 8;
  frog_caught(g, 0, CATCHER_GROWS);
  ASSERT_EQ(f.frog_splat_frames, 5);
  // The count falls from 5 to 0 while the pictures go up: the first step leaves 4 and shows entry
  // 1, the last leaves 0 and shows entry 5.
  for (int k = 1; k <= 5; ++k) {
    frog_splat_step(g);
    EXPECT_EQ(f.frog_splat_frames, 5 - k);
    EXPECT_TRUE(shows(screen, splat_frames[std::size_t(k)])) << "frame " << k;
  }
  // One step too many is harmless: the count stays at 0 for the tick to see.
  frog_splat_step(g);
  EXPECT_EQ(f.frog_splat_frames, 0);
  // Resting outside draws nothing; frog_cell names the burst cell until the frog moves.
  steer({mod_at_least(150, 1)});
  frog_tick(g);
  for (int r = 0; r < 12; ++r)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(pixel_at(m.screen(), 24 * 4 + 8 + x, 16 * 4 + 24 + r), 0);
  EXPECT_EQ(f.frog_cell, code_of(5, 5));
  // A remainder of 0 starts the walk outside. Unlike a hop in the maze, this changes frog_cell in
  // its first tick.
  steer({mod_is(150, 0), any(), any()});
  frog_tick(g);
  EXPECT_EQ(f.frog_busy, 1);
  EXPECT_NE(f.frog_cell, code_of(5, 5));
}

TEST_F(FrogTest, SideWallsAreMendedBehindTheHop) {
  // Maze 0, row 2 (1-based): column 1 has walls left and right, column 2 left and down.
  struct Case {
    int col;
    int egg_col;
    int wall_x;   // pixel column of the cell line mended, -1: none
    int clear_x;  // a line that must stay empty
  };
  // The line between columns 1 and 2 is two pixels wide, at x 27 and 28; the one right of column 2
  // would be 24 further on, at 51.
  const Case cases[] = {
      {1, 10, 27, -1},  // hopping right over its right wall
      {2, 10, -1, 51},  // no right wall: nothing to mend
      {2, 1, 27, -1},   // hopping left over its left wall
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    // No walls are drawn beforehand, so a line found afterwards was put there by the hop.
    m.clear_screen();
    g.eggs = EggRecords{};
    rest_in(c.col, 2, 'a');
    egg_at(0, c.egg_col, 2);
    run_action();
    // Row 2 covers y 40 to 51. The loop takes one pixel row more at each end to show that the
    // mended line does not run over.
    for (int y = 39; y <= 52; ++y) {
      const bool in_span = y >= 40 && y <= 51;
      if (c.wall_x >= 0) {
        EXPECT_EQ(pixel_at(m.screen(), c.wall_x, y), in_span ? 2 : 0) << y;
        EXPECT_EQ(pixel_at(m.screen(), c.wall_x + 1, y), in_span ? 2 : 0) << y;
      } else {
        EXPECT_EQ(pixel_at(m.screen(), c.clear_x, y), 0) << y;
        EXPECT_EQ(pixel_at(m.screen(), c.clear_x + 1, y), 0) << y;
      }
    }
  }
}

// Needs the real bar drawing.
TEST_F(FrogTest, WallsAboveAndBelowAreMendedWithTheClosedBar) {
  struct Case {
    int col, row, egg_col, egg_row;
    int bar_y, bar_x;  // upper row and first pixel column of the line mended
  };
  // Maze 0: row 2 column 3 has walls up and right; row 2 column 2 left and down.
  const Case cases[] = {{3, 2, 3, 1, 37, 52}, {2, 2, 2, 3, 53, 28}};
  for (const Case& c : cases) {
    m.clear_screen();
    g.eggs = EggRecords{};
    // Facing left leaves both up and down open, so the frog goes straight for the egg across the
    // wall.
    rest_in(c.col, c.row, 'k');
    egg_at(0, c.egg_col, c.egg_row);
    run_action();
    for (int x = c.bar_x; x < c.bar_x + 24; ++x) {
      EXPECT_EQ(pixel_at(m.screen(), x, c.bar_y), 2) << x;
      EXPECT_EQ(pixel_at(m.screen(), x, c.bar_y + 1), 2) << x;
    }
  }
}

// Needs the real effects gate.
TEST_F(FrogTest, HopChirpsOnFiveOfItsSteps) {
  std::vector<ToneEvent> log;
  m.set_tone_log(&log);
  // The upright hop has 8 steps against 6, yet both must sound the same five tones in the same
  // order.
  for (int egg_col : {9, 6}) {  // sideways, then upright
    log.clear();
    g.eggs = EggRecords{};
    rest_in(6, 6, 'a');
    egg_at(0, egg_col, egg_col == 6 ? 10 : 6);
    steer({any(), mod_at_least(15, 2)});
    run_action();
    std::vector<std::uint16_t> divisors;
    for (const ToneEvent& t : log) {
      EXPECT_EQ(t.units, 20u);
      divisors.push_back(t.divisor);
    }
    EXPECT_EQ(divisors, (std::vector<std::uint16_t>{7000, 10000, 15000, 7000, 3200}));
  }
  log.clear();
  g.state.attract_mode = 1;
  for (int step = 0; step < 6; ++step) sound_frog_hop(g, step);
  // Attract mode is switched off again so that the second round is silent because of sound_on
  // alone.
  g.state.attract_mode = 0;
  g.state.sound_on = 0;
  for (int step = 0; step < 6; ++step) sound_frog_hop(g, step);
  EXPECT_TRUE(log.empty());
  // The machine belongs to the fixture and outlives log, so it must let go of the pointer before
  // the vector is destroyed.
  m.set_tone_log(nullptr);
}

// Needs the real growth and score.
TEST_F(FrogTest, CatchGrowsTheSerpentAndScoresForThePlayer) {
  struct Case {
    int s, length, grow;
    int grown, points;
  };
  // Catches by serpents 0 and 6 bring 500 points, and one by serpent 3 brings none. Length stops
  // at 7, and a grow of 0 leaves it alone, but the points are given in both cases.
  const Case cases[] = {
      {0, 5, 1, 6, 500}, {6, 3, 1, 4, 500}, {3, 4, 1, 5, 0}, {0, 7, 1, 7, 500}, {0, 5, 0, 5, 500}};
  for (const Case& c : cases) {
    // A new game per case starts score and serpents afresh. SetUp filled only the fixture's game,
    // so this one needs its own frog pictures.
    Game fresh(m);
    for (std::size_t i = 0; i < 4; ++i) fresh.sprites.frog_sprites[i] = FROG_SET_A[i].data();
    Frog& ff = fresh.frog;
    ff.frog_col = 5, ff.frog_row = 5, ff.frog_in_maze = 1;
    ff.frog_screen = std::int16_t(cell_screen(5, 5));
    auto& t = fresh.serpents;
    const auto s = std::size_t(c.s);
    t.serpent_col[s] = 4, t.serpent_row[s] = 4, t.serpent_x[s] = 12, t.serpent_y[s] = 8;
    t.serpent_alive[s] = 1;
    t.serpent_length[s] = std::int16_t(c.length);
    frog_caught(fresh, c.s, c.grow);
    EXPECT_EQ(t.serpent_length[s], c.grown) << c.s;
    EXPECT_EQ(fresh.state.score_units, c.points) << c.s;
  }
}

}  // namespace
