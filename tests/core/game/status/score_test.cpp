// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game/game.h"
#include "support/test_support.h"

namespace {

// Drives the scoring, status line and game-over functions on a simulated machine, then reads the
// outcome back from screen text, game state and the emulated clock. The level, score and serpent
// count share text row 1, so the tests read fixed columns of that row, trailing blanks included.
// Where earlier drawing or counts could colour a result, the table-driven tests build a new
// machine and game for each case. The last group checks effects that reach into the serpent
// tables, such as extra serpents earned and spare ones drawn.
std::string text_at(const Machine& m, int row, int col, int length) {
  return screen_text(m, row, col, length);
}

// Looks at every byte of screen memory, not at text cells, so a single stray pixel anywhere makes
// it false.
bool screen_blank(const Machine& m) {
  for (std::uint8_t b : m.screen())
    if (b != 0) return false;
  return true;
}

// GoogleTest builds this anew for each test. The machine is declared before the game because the
// game is constructed from it. Sound is off so that tunes add no time to the clock; tests that
// build their own Game have to switch it off themselves.
struct Status : ::testing::Test {
  TestMachine m;
  Game g{m};
  Status() { g.state.sound_on = 0; }
};

TEST_F(Status, TheStatusLineReadsAsLaidOut) {
  g.state.level_number = 11;
  g.state.serpents_left = 3;
  g.state.score_units = 150;
  show_level_label(g);
  show_score_label(g);
  show_serpents_label(g);
  EXPECT_EQ(text_at(m, 1, 0, 40), "  LEVEL 12  SCORE  0000150  SERPENTS 3  ");
  EXPECT_EQ(text_at(m, 0, 0, 40), std::string(40, ' '));
  EXPECT_EQ(text_at(m, 2, 0, 40), std::string(40, ' '));
  EXPECT_EQ(g.state.score_units, 150);  // showing the score adds nothing
}

// The score is kept as ten_thousands * 10000 + units. For 9000 + 25000 = 34000 that gives 3 and
// 4000.
TEST_F(Status, AddingToTheScoreCarriesIntoTenThousandsAndShowsSevenDigitsOrMore) {
  struct Case {
    std::int16_t ten_thousands, units, points;
    std::int16_t want_ten_thousands, want_units;
    const char* shown;
  };
  // 5000 + 32767 = 37767 does not fit in 16 bits, so that row fails if the sum is held in an
  // int16_t. The row with 0 points shows that the score is drawn even when nothing is added.
  const Case cases[] = {
      {0, 9000, 25000, 3, 4000, "0034000 "}, {0, 9999, 1, 1, 0, "0010000 "},
      {0, 0, 150, 0, 150, "0000150 "},       {0, 5000, 32767, 3, 7767, "0037767 "},
      {12, 3456, 0, 12, 3456, "0123456 "},   {99, 9999, 1, 100, 0, "1000000 "},
      {999, 9990, 10, 1000, 0, "10000000"},  // ten million and more take eight places
  };
  for (const Case& c : cases) {
    TestMachine mc;
    Game gc(mc);
    gc.state.sound_on = 0;
    gc.state.serpents_left = 5;
    gc.state.score_ten_thousands = c.ten_thousands;
    gc.state.score_units = c.units;
    add_score(gc, c.points);
    EXPECT_EQ(gc.state.score_ten_thousands, c.want_ten_thousands) << c.shown;
    EXPECT_EQ(gc.state.score_units, c.want_units) << c.shown;
    EXPECT_EQ(text_at(mc, 1, 19, 8), c.shown);
  }
}

TEST_F(Status, AttractModeLeavesScoreAndLevelAloneButShowsTheSerpents) {
  g.state.attract_mode = 1;
  g.state.score_units = 40;
  g.state.serpents_left = 2;
  add_score(g, 25000);
  show_level(g);
  EXPECT_EQ(g.state.score_units, 40);
  EXPECT_EQ(g.state.score_ten_thousands, 0);
  // Has to come before show_serpents_left, which draws even in attract mode.
  EXPECT_TRUE(screen_blank(m));
  EXPECT_EQ(m.now_ns(), 0u);
  show_serpents_left(g);
  EXPECT_EQ(text_at(m, 1, 37, 3), "2  ");
}

// A shorter number must blank the digit it no longer uses: 9 written over 10 without a trailing
// blank would read 90.
TEST_F(Status, FewerSerpentsLeaveNoStrayDigit) {
  for (int from : {10, 100}) {
    TestMachine mc;
    Game gc(mc);
    gc.state.serpents_left = std::int16_t(from);
    show_serpents_left(gc);
    gc.state.serpents_left = std::int16_t(from - 1);
    show_serpents_left(gc);
    EXPECT_EQ(text_at(mc, 1, 37, 3), from == 10 ? "9  " : "99 ");
  }
}

// Going from 10 down to 1 also shows that the second digit is wiped.
TEST_F(Status, TheLevelShownCountsFromOne) {
  g.state.level_number = 9;
  show_level(g);
  EXPECT_EQ(text_at(m, 1, 8, 3), "10 ");
  g.state.level_number = 0;
  show_level(g);
  EXPECT_EQ(text_at(m, 1, 8, 3), "1  ");
}

// Sixty steps pass the marks at 2, 5, 10, 20 and 50 ten-thousands, where an extra serpent is
// earned. Setting current_serpent again before each call pins a failure to the step that caused
// it.
TEST_F(Status, TenThousandsKeepTheCurrentSerpent) {
  g.state.serpents_left = 5;
  for (int i = 0; i < 60; ++i) {
    g.state.current_serpent = 4;
    add_ten_thousand(g);
    EXPECT_EQ(g.state.current_serpent, 4);
  }
  EXPECT_EQ(g.state.score_ten_thousands, 60);
}

TEST_F(Status, GameOverShowsTheBannerAndDropsWaitingKeysWithoutWaitingForMore) {
  // Two keys are waiting at the start and the third is due only after 100 seconds, far beyond the
  // banner's delay.
  TestMachine mk({{0, 'x'}, {0, 'y'}, {100'000'000'000ull, 'z'}});
  Game gk(mk);
  gk.state.sound_on = 0;
  show_game_over(gk);
  EXPECT_EQ(gk.state.game_ended, 1);
  EXPECT_EQ(text_at(mk, 11, 15, 11), std::string(11, ' '));
  EXPECT_EQ(text_at(mk, 12, 15, 11), "           ");
  EXPECT_EQ(text_at(mk, 13, 15, 11), " game over ");
  EXPECT_EQ(text_at(mk, 14, 15, 11), "           ");
  EXPECT_EQ(text_at(mk, 15, 15, 11), std::string(11, ' '));
  EXPECT_EQ(key_waiting(mk), 0);
  EXPECT_EQ(mk.keys_left(), 1u);  // the late key is still to come
  EXPECT_GE(mk.now_ns(), 15000 * cost::DELAY_ITERATION);
}

// The X run covers columns 14 to 26 and the banner 15 to 25, so one X must survive at each end.
TEST_F(Status, GameOverBlanksWipeWhatLiesUnderThem) {
  print_at(m, "XXXXXXXXXXXXX", 12, 14);
  print_at(m, "XXXXXXXXXXXXX", 14, 14);
  show_game_over(g);
  EXPECT_EQ(text_at(m, 12, 14, 13), "X           X");
  EXPECT_EQ(text_at(m, 14, 14, 13), "X           X");
}

TEST_F(Status, TheFrogIsInTheNestOnItsFiveCells) {
  struct Case {
    int col, row;
    int in_nest;
  };
  // The nest is an L: three cells along row 11, then up column 13 to row 9. Most of the other rows
  // are cells just outside it.
  const Case cases[] = {
      {11, 11, 1}, {12, 11, 1}, {13, 11, 1}, {13, 10, 1}, {13, 9, 1}, {10, 11, 0},
      {14, 11, 0}, {13, 8, 0},  {12, 10, 0}, {13, 12, 0}, {1, 11, 0},
  };
  for (const Case& c : cases) {
    g.frog.frog_col = std::int16_t(c.col);
    g.frog.frog_row = std::int16_t(c.row);
    EXPECT_EQ(frog_in_player_nest(g), c.in_nest) << c.col << "," << c.row;
  }
}

// --- With the other subsystems in place ---

TEST_F(Status, ExtraSerpentsComeAtTheMarksOnly) {
  struct Case {
    std::int16_t ten_thousands, units, points;
    int awards;
  };
  // Starting at 50 ten-thousands earns nothing, since a mark counts when it is reached, not while
  // the score stands on it.
  const Case cases[] = {
      {0, 9000, 25000, 1},  // 20 000 on the way to 34 000
      {0, 0, 9999, 0},     {1, 9999, 1, 1},   {4, 5000, 5000, 1}, {9, 9999, 1, 1},
      {19, 9999, 1, 1},    {49, 9999, 1, 1},  {99, 9999, 1, 0},  // a million earns nothing
      {0, 0, 32767, 1},    {50, 0, 30000, 0},
  };
  for (const Case& c : cases) {
    TestMachine mc;
    Game gc(mc);
    gc.state.sound_on = 0;
    gc.state.serpents_left = 5;  // the new ones are only counted
    gc.state.score_ten_thousands = c.ten_thousands;
    gc.state.score_units = c.units;
    gc.state.current_serpent = 3;
    add_score(gc, c.points);
    EXPECT_EQ(gc.state.serpents_left, 5 + c.awards)
        << c.ten_thousands << " " << c.units << " + " << c.points;
    EXPECT_EQ(gc.state.current_serpent, 3);
  }
}

TEST_F(Status, SpareSerpentsShownAreAtMostTwo) {
  struct Case {
    int serpents_left;
    std::vector<int> drawn;
  };
  // The count includes the serpent in play, so 1 leaves no spare and 3 leaves two.
  const Case cases[] = {{1, {}}, {2, {1}}, {3, {1, 2}}, {5, {1, 2}}};
  auto set_up = [](Game& gs, int left) {
    toggle_colour_set(gs);
    gs.state.serpents_left = std::int16_t(left);
    for (int s : {1, 2}) {
      auto& t = gs.serpents;
      t.serpent_alive[s] = 1;
      t.serpent_length[s] = 3;
      t.serpent_dir[s] = 'a';
      t.serpent_head[s] = 0;
      gs.eggs.plain_tail[s] = 1;
      // Every ring slot gets a valid position, so drawing finds usable data whichever slots it
      // reads.
      for (int i = 0; i < RING_SIZE; ++i) {
        t.ring_dir[s][i] = 'a';
        t.ring_screen[s][i] = anchor_of(8 + s, 12, 8, 2 * (RING_SIZE - i) % 14);
      }
    }
  };
  for (const Case& c : cases) {
    TestMachine ma, mb;
    Game ga(ma), gb(mb);
    set_up(ga, c.serpents_left);
    set_up(gb, c.serpents_left);
    draw_spare_serpents(ga);
    for (int s : c.drawn) draw_serpent(gb, s);
    EXPECT_EQ(ma.screen(), mb.screen()) << c.serpents_left;
    // Two blank screens would also compare equal, so this makes sure something was drawn when it
    // should be.
    EXPECT_EQ(screen_blank(ma), c.drawn.empty()) << c.serpents_left;
  }
}

}  // namespace
