// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/game/game.h"
#include "core/pc/display.h"
#include "support/test_support.h"

namespace {

// Background pixels in the middle of bar frame k, as the frames are listed.
constexpr std::array<int, 20> BAR_GAP = {0,  2,  4,  6,  8,  10, 12, 14, 16, 16,
                                         16, 16, 14, 12, 10, 8,  6,  4,  2,  0};

constexpr std::uint8_t MARK = 0x55;  // colour 1: "nothing drawn here"

struct Bar {
  const char* name;
  std::uint16_t offset;  // the lower row
  int x0;                // leftmost pixel column
  int lower_y;
  int lower_colour;
};
constexpr Bar BARS[] = {
    {"enemy_door_bar", enemy_door_bar, 4, 198, 3},
    {"enemy_gate_bar", enemy_gate_bar, 4, 150, 2},
    {"player_gate_bar", player_gate_bar, 292, 150, 2},
    {"player_door_bar", player_door_bar, 244, 198, 3},
};

void mark(Machine& m, std::uint16_t p) {
  for (unsigned j = 0; j < 6; ++j) m.vram(p + j) = MARK, m.vram(p + 0x1FB0 + j) = MARK;
}

// What a bar's two rows show: the frame's gap, or -1 while both rows still hold the mark.
// Fails the test when the rows show anything else.
int read_bar(const Machine& m, const Bar& bar) {
  bool marked = true;
  for (unsigned j = 0; j < 6; ++j)
    marked =
        marked && m.screen()[bar.offset + j] == MARK && m.screen()[bar.offset + 0x1FB0 + j] == MARK;
  if (marked) return -1;
  int gap = 0;
  for (int x = 0; x < 24; ++x) gap += pixel_at(m.screen(), bar.x0 + x, bar.lower_y) == 0;
  const int side = (24 - gap) / 2;
  for (int x = 0; x < 24; ++x) {
    bool open = x >= side && x < 24 - side;
    EXPECT_EQ(pixel_at(m.screen(), bar.x0 + x, bar.lower_y - 1), open ? 0 : 2)
        << bar.name << " upper " << x;
    EXPECT_EQ(pixel_at(m.screen(), bar.x0 + x, bar.lower_y), open ? 0 : bar.lower_colour)
        << bar.name << " lower " << x;
  }
  return gap;
}

TEST(GateBars, EveryFrameAtEveryBar) {
  for (const Bar& bar : BARS) {
    for (int k = 0; k < 20; ++k) {
      SCOPED_TRACE(std::string(bar.name) + " frame " + std::to_string(k));
      for (bool closing : {false, true}) {
        TestMachine m;
        Game g(m);
        mark(m, bar.offset);
        if (closing)
          draw_closing_bar(g, bar.offset, k);
        else
          draw_bar(g, bar.offset, k);
        EXPECT_EQ(read_bar(m, bar), closing && k < 11 ? -1 : BAR_GAP[std::size_t(k)]);
        int written = 0;
        for (auto b : m.screen()) written += b != 0 && b != MARK;
        EXPECT_LE(written, 12);  // nothing outside the bar's two rows of six bytes
      }
    }
  }
}

TEST(GateBars, FramesOutsideTheirRangeDrawNothing) {
  for (int k : {-1, 0, 5, 10, 20, 21, 100}) {
    TestMachine m;
    Game g(m);
    draw_closing_bar(g, enemy_gate_bar, k);
    if (k < 0 || k >= 20) draw_bar(g, enemy_gate_bar, k);
    for (auto b : m.screen()) ASSERT_EQ(b, 0) << "frame " << k;
  }
}

TEST(GateBars, TheClosingBarKeepsTheWallColourAboveTheFrameLine) {
  // The wall along the top of row 10 (pixel rows 181 and 182) as the frog mends it: the
  // closing bar draws it in the wall colour, where the opening one would take the frame's.
  const Bar row10_top = {"row 10 top", std::uint16_t(80 * 91 + 1), 4, 182, 2};
  TestMachine m;
  Game g(m);
  draw_closing_bar(g, row10_top.offset, 19);
  EXPECT_EQ(read_bar(m, row10_top), 0);
  draw_bar(g, row10_top.offset, 19);
  EXPECT_EQ(pixel_at(m.screen(), 10, 182), 3);
  EXPECT_EQ(pixel_at(m.screen(), 10, 181), 2);
}

TEST(GateBars, OpenBarSlowlyEndsOpenAfterTenDelays) {
  std::uint64_t elapsed[2] = {};
  for (int adjust : {0, 500}) {
    TestMachine m;
    Game g(m);
    g.state.delay_adjust = std::int16_t(adjust);
    std::uint64_t start = m.now_ns();
    open_bar_slowly(g, player_door_bar);
    elapsed[adjust ? 1 : 0] = m.now_ns() - start;
    EXPECT_EQ(read_bar(m, BARS[3]), 16);
  }
  EXPECT_GE(elapsed[0], 10 * 2250 * cost::DELAY_ITERATION);
  EXPECT_EQ(elapsed[1] - elapsed[0], 10 * 500 * cost::DELAY_ITERATION);  // one delay per frame
}

TEST(GateBars, CloseGateBarsClosesAllButThePlayersDoor) {
  TestMachine m;
  Game g(m);
  for (const Bar& bar : BARS) draw_bar(g, bar.offset, 9);
  close_gate_bars(g);
  EXPECT_EQ(read_bar(m, BARS[0]), 0);
  EXPECT_EQ(read_bar(m, BARS[1]), 0);
  EXPECT_EQ(read_bar(m, BARS[2]), 0);
  EXPECT_EQ(read_bar(m, BARS[3]), 16);
}

// The frame the enemy nest's gate and door show at enemy_clock t on level 0, enemies of length
// 5 released at 10, 59 and 108: -1 where nothing is drawn.
int expected_gate_frame(int t) {
  for (int s : {10, 59, 108}) {
    if (t >= s + 17 && t <= s + 26) return t - s - 17;  // opening
    if (t >= s + 41 && t <= s + 48) return t - s - 29;  // closing, 12..19
  }
  return -1;
}
int expected_door_frame(int t) {
  if (t <= 9) return t;
  if (t >= 149 && t <= 156) return t - 137;
  return -1;
}

TEST(EnemyEntryBars, LevelZeroSchedule) {
  TestMachine m;
  Game g(m);
  const std::int16_t release[] = {10, 59, 108};
  for (int c = 3; c <= 5; ++c) {
    g.serpents.serpent_alive[std::size_t(c)] = 1;
    g.serpents.serpent_length[std::size_t(c)] = 5;
    g.serpents.release_tick[std::size_t(c)] = release[c - 3];
  }
  g.state.all_released_tick = 157;
  g.state.release_countdown = 157;
  for (int t = 0; t <= 160; ++t) {
    SCOPED_TRACE("enemy_clock " + std::to_string(t));
    g.state.enemy_clock = std::int16_t(t);
    mark(m, enemy_gate_bar);
    mark(m, enemy_door_bar);
    // As the enemies' turn runs it.
    for (int c = 3; c <= 5; ++c) {
      if (!g.serpents.serpent_alive[std::size_t(c)] || g.serpents.serpent_dying[std::size_t(c)])
        continue;
      g.state.current_serpent = std::int16_t(c);
      if (g.state.release_countdown != 0) animate_enemy_entry_bars(g, g.state.enemy_clock);
    }
    if (g.state.release_countdown != 0) --g.state.release_countdown;

    int gate = expected_gate_frame(t), door = expected_door_frame(t);
    EXPECT_EQ(read_bar(m, BARS[1]), gate < 0 ? -1 : BAR_GAP[std::size_t(gate)]);
    EXPECT_EQ(read_bar(m, BARS[0]), door < 0 ? -1 : BAR_GAP[std::size_t(door)]);
  }
}

TEST(EnemyEntryBars, AnEnemyThatIsNotThereLeavesItsGateAlone) {
  TestMachine m;
  Game g(m);
  // Enemy 4 dead: set_level_parameters gives it enemy 3's release tick and the last one
  // follows one gap later.
  g.serpents.serpent_alive = {0, 0, 0, 1, 0, 1, 0};
  g.serpents.serpent_length = {3, 0, 0, 7, 0, 7, 0};
  g.serpents.release_tick = {24, 0, 0, 10, 10, 67, 0};
  g.state.all_released_tick = 124;
  for (int t = 0; t <= 130; ++t) {
    mark(m, enemy_gate_bar);
    for (int c : {3, 5}) {
      g.state.current_serpent = std::int16_t(c);
      animate_enemy_entry_bars(g, std::int16_t(t));
    }
    bool opening = (t >= 27 && t <= 36) || (t >= 84 && t <= 93);
    bool closing = (t >= 59 && t <= 66) || (t >= 116 && t <= 123);
    EXPECT_EQ(read_bar(m, BARS[1]) >= 0, opening || closing) << t;
  }
}

// The side door's frames, as rows of background in the middle of its twelve.
constexpr std::array<int, 20> DOOR_GAP = {0, 0, 2, 2, 4, 4, 6, 6, 8, 8,
                                          8, 8, 6, 6, 4, 4, 2, 2, 0, 0};

TEST(SideDoor, OpensFromTheMiddleAndClosesAgain) {
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    TestMachine m;
    Game g(m);
    for (int y = 184; y <= 197; ++y)
      for (int x = 240; x < 248; x += 4) m.vram(screen_offset(x, y)) = MARK;
    draw_side_door(g, k);
    const int top = 185 + (12 - DOOR_GAP[std::size_t(k)]) / 2;
    const int bottom = 196 - (12 - DOOR_GAP[std::size_t(k)]) / 2;
    for (int y = 184; y <= 197; ++y)
      for (int x = 240; x < 248; ++x) {
        int want;
        if (y == 184 || y == 197)
          want = 1;  // untouched
        else if (x == 243 || x == 244)
          want = (y >= top && y <= bottom) ? 0 : 2;
        else
          want = 0;
        ASSERT_EQ(pixel_at(m.screen(), x, y), want) << x << "," << y;
      }
  }
  // The closed frame is the wall piece the frog mends upright walls with.
  TestMachine m;
  Game g(m);
  draw_side_door(g, 19);
  TestMachine m2;
  blit_copy(m2, wall_piece_right, 15612);
  blit_copy(m2, wall_piece_left, 15613);
  EXPECT_EQ(m.screen(), m2.screen());
  EXPECT_EQ(wall_piece_right[0], 12);
  EXPECT_EQ(wall_piece_right[1], 1);
}

}  // namespace
