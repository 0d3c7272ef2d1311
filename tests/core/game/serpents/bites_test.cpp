// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "core/game/eggs_frog/egg_pictures.h"
#include "core/game/game.h"
#include "support/test_support.h"

namespace {

constexpr int HEAD = 10;  // ring index of every test serpent's head

// The score as one number.
int score(const Game& g) { return g.state.score_ten_thousands * 10000 + g.state.score_units; }

// Whether the sprite record lies on the screen at the anchor, byte for byte.
template <std::size_t N>
bool shows(const Machine& m, const std::array<std::uint8_t, N>& rec, std::uint16_t anchor) {
  std::uint16_t o = anchor;
  for (int r = 0; r < rec[0]; ++r) {
    for (int b = 0; b < rec[1]; ++b)
      if (m.screen()[(o + b) & 0x3FFF] != rec[2 + r * rec[1] + b]) return false;
    o = next_row(o);
  }
  return true;
}

struct Board {
  TestMachine m;
  Game g{m};

  Board() {
    g.state.live_enemy_count = 3;
    // Release and entry long over, so no bar is due.
    g.state.enemy_clock = 1000;
    g.state.player_step_count = 1000;
  }

  // Segment k of serpent s in cell (row, col) at pixel offsets (x, y).
  void segment(int s, int k, int row, int col, int x, int y) {
    auto& t = g.serpents;
    int i = ring_entry(HEAD, k);
    t.ring_cell[s][i] = cell_code(row, col);
    t.ring_x[s][i] = std::int16_t(x);
    t.ring_y[s][i] = std::int16_t(y);
    t.ring_screen[s][i] = anchor_of(row, col, x, y);
    if (k == 0) {
      t.serpent_x[s] = std::int16_t(x);
      t.serpent_y[s] = std::int16_t(y);
      t.serpent_row[s] = std::int16_t(row);
      t.serpent_col[s] = std::int16_t(col);
    }
  }

  // A live serpent with its head in (row, col) at (x, y) and its body out of the way, each
  // side in a corner of its own.
  void serpent(int s, int length, std::uint8_t dir, int row, int col, int x, int y) {
    auto& t = g.serpents;
    t.serpent_alive[s] = 1;
    t.serpent_length[s] = std::int16_t(length);
    t.serpent_dir[s] = dir;
    t.serpent_head[s] = HEAD;
    for (int k = 1; k < RING_SIZE / SEGMENT_STEPS; ++k) segment(s, k, 0, s == 0 ? 0 : 12, 8, 4);
    segment(s, 0, row, col, x, y);
  }
};

struct Bites : ::testing::Test, Board {};

// --- Heads meeting ---

TEST_F(Bites, HeadOnWinScoresByLevelAndTheEnemyDiesFromTheHeadEnd) {
  struct Case {
    int level, player_length, enemy_length, points;
  };
  const Case cases[] = {
      {0, 5, 4, 800},
      {1, 5, 4, 800},
      {2, 7, 6, 2400},
      {3, 3, 2, 800},
      {9, 6, 5, 5000},
      {3, 8, 7, 2800},  // a player longer than play allows, to beat a full-length enemy
      // 28 x 200 x 6 does not fit a word; the score still rises by all of it.
      {54, 7, 6, 33600},
  };
  for (const Case& c : cases) {
    Board f;
    f.g.state.level_number = std::uint8_t(c.level);
    f.serpent(0, c.player_length, 'a', 5, 6, 8, 4);
    f.serpent(4, c.enemy_length, 'z', 5, 6, 8, 0);
    check_bites(f.g, 4);
    const auto& t = f.g.serpents;
    EXPECT_EQ(score(f.g), c.points) << "level " << c.level;
    EXPECT_EQ(t.serpent_dying[4], 2);
    EXPECT_EQ(t.serpent_death_count[4], 6);
    EXPECT_EQ(t.serpent_length_at_death[4], c.enemy_length);
    EXPECT_EQ(t.serpent_dying[0], 0);
  }
}

TEST_F(Bites, EqualLengthsTheEnemyWinsAndScoresNothing) {
  serpent(0, 5, 'l', 5, 6, 8, 4);
  serpent(3, 5, 'k', 5, 6, 12, 4);
  check_bites(g, 3);
  EXPECT_EQ(g.serpents.serpent_dying[0], 2);
  EXPECT_EQ(g.serpents.serpent_death_count[0], 8);
  EXPECT_EQ(g.serpents.serpent_length_at_death[0], 5);
  EXPECT_EQ(g.serpents.serpent_dying[3], 0);
  EXPECT_EQ(score(g), 0);
}

TEST_F(Bites, HeadsMeetOnlyInOneCellCloseByAndWithTheEnemyHeadingAtThePlayer) {
  struct Case {
    const char* what;
    std::uint8_t enemy_dir, player_dir;
    int dx, dy;  // enemy head minus player head, in pixels
    int enemy_col;
    bool meet;
  };
  const Case cases[] = {
      {"left, player to its left", 'k', 'l', 6, 0, 6, true},
      {"left, player to its right", 'k', 'l', -6, 0, 6, false},
      {"right, player to its right", 'l', 'k', -6, 0, 6, true},
      {"right, player to its left", 'l', 'k', 6, 0, 6, false},
      {"down, player below", 'z', 'a', 0, -6, 6, true},
      {"down, player above", 'z', 'a', 0, 6, 6, false},
      {"up, player above", 'a', 'z', 0, 6, 6, true},
      {"up, player below", 'a', 'z', 0, -6, 6, false},
      {"any other byte counts as up", 0, 'z', 0, 6, 6, true},
      {"level with each other", 'k', 'a', 0, 0, 6, true},
      {"eight pixels apart", 'k', 'l', 8, 0, 6, true},
      {"ten pixels apart", 'k', 'l', 10, 0, 6, false},
      {"ten pixels apart upright", 'a', 'z', 0, 10, 6, false},
      {"same direction", 'l', 'l', -6, 0, 6, false},
      {"neighbouring cells", 'k', 'l', 6, 0, 7, false},
  };
  for (const Case& c : cases) {
    Board f;
    f.serpent(0, 3, c.player_dir, 5, 6, 8, 6);
    f.serpent(5, 2, c.enemy_dir, 5, c.enemy_col, 8 + c.dx, 6 + c.dy);
    check_bites(f.g, 5);
    EXPECT_EQ(f.g.serpents.serpent_dying[5], c.meet ? 2 : 0) << c.what;
    EXPECT_EQ(score(f.g), c.meet ? 400 : 0) << c.what;
  }
}

TEST_F(Bites, PlayerJustBehindAnEnemyGoingTheSameWayCanOnlyBiteItsBody) {
  // Both head right; the player's head lies on the enemy's first body segment.
  serpent(0, 3, 'l', 5, 6, 8, 4);
  serpent(3, 4, 'l', 5, 6, 14, 4);
  segment(3, 1, 5, 6, 6, 4);
  check_bites(g, 3);
  EXPECT_EQ(g.serpents.serpent_dying[3], 0);  // not a fight: a bite
  EXPECT_EQ(score(g), 100);
}

TEST_F(Bites, EnemyHeadingAwaySixPixelsLeftStillHasItsBodyBitten) {
  serpent(0, 3, 'a', 5, 6, 10, 4);
  serpent(4, 3, 'k', 5, 6, 4, 4);
  segment(4, 1, 5, 6, 12, 4);  // its body trails to the right, under the player's head
  check_bites(g, 4);
  EXPECT_EQ(g.serpents.serpent_dying[4], 0);
  EXPECT_EQ(g.serpents.serpent_dying[0], 0);
  EXPECT_EQ(score(g), 100);
}

// --- Body bites ---

TEST_F(Bites, BitingTheLastBodySegmentKillsTheEnemyFromTheTailEndForTwoScores) {
  g.state.level_number = 2;  // F = 2
  serpent(0, 3, 'a', 4, 3, 8, 8);
  serpent(5, 2, 'l', 4, 3, 16, 2);
  segment(5, 1, 4, 3, 8, 2);
  check_bites(g, 5);
  EXPECT_EQ(g.serpents.serpent_dying[5], 1);
  EXPECT_EQ(g.serpents.serpent_death_count[5], 6);
  EXPECT_EQ(score(g), 400);
}

TEST_F(Bites, EnemyBitingAPlayerOfTwoKillsItFromTheTailEndWithoutScore) {
  serpent(0, 2, 'k', 4, 3, 4, 8);
  segment(0, 1, 4, 3, 12, 8);
  serpent(3, 5, 'z', 4, 3, 14, 12);
  check_bites(g, 3);
  EXPECT_EQ(g.serpents.serpent_dying[0], 1);
  EXPECT_EQ(g.serpents.serpent_death_count[0], 8);
  EXPECT_EQ(g.serpents.serpent_length_at_death[0], 2);
  EXPECT_EQ(g.serpents.serpent_dying[3], 0);
  EXPECT_EQ(score(g), 0);
}

TEST_F(Bites, ThePlayersBiteComesFirstAndOnlyOneEventHappens) {
  // Each head lies on the other's body; the player is short enough to die if bitten.
  serpent(0, 2, 'a', 4, 3, 8, 8);
  segment(0, 1, 4, 3, 8, 14);
  serpent(4, 3, 'a', 4, 3, 8, 14);
  segment(4, 1, 4, 3, 8, 8);
  check_bites(g, 4);
  EXPECT_EQ(score(g), 100);
  EXPECT_EQ(g.serpents.serpent_dying[0], 0);
}

TEST_F(Bites, BodyBitesReachFromBehindTheHeadToTheTailWithinEightPixels) {
  struct Case {
    int k, col, x, y;
    bool bitten;
  };
  const Case cases[] = {
      {2, 3, 8, 6, true},   {2, 3, 16, 8, true},  {2, 3, 0, 8, true},  {2, 3, 8, 14, true},
      {2, 3, 18, 8, false}, {2, 3, 8, 15, false}, {2, 4, 8, 6, false},  // another cell
      {1, 3, 8, 6, true},   {3, 3, 8, 6, true},                         // the tail
      {4, 3, 8, 6, false},  // behind the tail: an old step
      {0, 3, 8, 6, false},  // the head itself is no body (and heading alike: no fight)
  };
  for (const Case& c : cases) {
    Board f;
    f.serpent(0, 3, 'a', 4, 3, 8, 6);
    f.serpent(3, 4, 'a', 4, 9, 8, 6);
    f.segment(3, c.k, 4, c.col, c.x, c.y);
    check_bites(f.g, 3);
    EXPECT_EQ(score(f.g), c.bitten ? 100 : 0)
        << "segment " << c.k << " at " << c.col << "," << c.x << "," << c.y;
  }
}

TEST_F(Bites, NothingHappensWhileEitherIsDyingOrThePlayerIsGone) {
  for (int which = 0; which < 3; ++which) {
    Board f;
    f.serpent(0, 5, 'a', 5, 6, 8, 4);
    f.serpent(4, 4, 'z', 5, 6, 8, 0);
    if (which == 0) f.g.serpents.serpent_dying[0] = 1;
    if (which == 1) f.g.serpents.serpent_dying[4] = 1;
    if (which == 2) f.g.serpents.serpent_alive[0] = 0;
    check_bites(f.g, 4);
    EXPECT_EQ(score(f.g), 0) << which;
    EXPECT_EQ(f.g.serpents.serpent_death_count[4], 0) << which;
  }
}

// --- Losing segments and starting to die ---

TEST_F(Bites, LosingASegmentDiesAtTwoAndScoresOnlyForEnemies) {
  struct Case {
    int s, length, level;
    int dying, points;
  };
  const Case cases[] = {
      {3, 2, 0, 1, 100}, {5, 2, 5, 1, 300}, {0, 2, 5, 1, 0}, {4, 4, 0, 0, 0}, {0, 7, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Board f;
    f.g.state.level_number = std::uint8_t(c.level);
    f.serpent(c.s, c.length, 'a', 3, 3, 8, 4);
    lose_segment(f.g, c.s);
    EXPECT_EQ(f.g.serpents.serpent_dying[c.s], c.dying) << c.s << "/" << c.length;
    EXPECT_EQ(score(f.g), c.points) << c.s << "/" << c.length;
  }
}

TEST_F(Bites, StartDyingRecordsTheModeLengthAndDeathSteps) {
  struct Case {
    int s, m, length;
    int count;
  };
  const Case cases[] = {{0, 0, 2, 8}, {0, 1, 6, 8}, {3, 1, 7, 6}, {6, 0, 3, 6}};
  for (const Case& c : cases) {
    Board f;
    f.g.serpents.serpent_length[c.s] = std::int16_t(c.length);
    start_dying(f.g, c.s, c.m);
    EXPECT_EQ(f.g.serpents.serpent_dying[c.s], c.m + 1);
    EXPECT_EQ(f.g.serpents.serpent_death_count[c.s], c.count);
    EXPECT_EQ(f.g.serpents.serpent_length_at_death[c.s], c.length);
  }
}

// --- Dying and fading ---

TEST_F(Bites, FadingDrawsTheSixSplatFramesThenFreesTheSlot) {
  const std::uint16_t at = anchor_of(3, 4, 8, 2);
  auto& t = g.serpents;
  t.drop_active[4][2] = 1;
  t.drop_timer[4][2] = 6;
  t.drop_screen[4][2] = std::int16_t(at);
  t.serpent_drop_count[4] = 1;
  g.eggs.egg_laying[4] = 1;
  for (int f = 0; f < 6; ++f) {
    fade_drops(g, 4);
    EXPECT_TRUE(shows(m, splat_frame_records[f], at)) << "frame " << f;
    EXPECT_EQ(t.drop_active[4][2], f < 5 ? 1 : 0);
    EXPECT_EQ(t.serpent_drop_count[4], f < 5 ? 1 : 0);
    EXPECT_EQ(g.eggs.egg_laying[4], f < 5 ? 1 : 0);  // laying ends with the last splat
  }
  EXPECT_EQ(t.drop_timer[4][2], 1);
}

TEST_F(Bites, FadingAdvancesEverySlotOnceAndKeepsLayingWhileOneRemains) {
  auto& t = g.serpents;
  const std::uint16_t a = anchor_of(2, 2, 8, 2), b = anchor_of(6, 9, 0, 4);
  t.drop_active[0][0] = 1, t.drop_timer[0][0] = 1, t.drop_screen[0][0] = std::int16_t(a);
  t.drop_active[0][6] = 1, t.drop_timer[0][6] = 6, t.drop_screen[0][6] = std::int16_t(b);
  t.serpent_drop_count[0] = 2;
  g.eggs.egg_laying[0] = 1;
  m.vram(a + 1) = 0x55;
  fade_drops(g, 0);
  EXPECT_TRUE(shows(m, splat_frame_records[5], a));
  EXPECT_TRUE(shows(m, splat_frame_records[0], b));
  EXPECT_EQ(t.drop_active[0][0], 0);
  EXPECT_EQ(t.drop_timer[0][6], 5);
  EXPECT_EQ(t.serpent_drop_count[0], 1);
  EXPECT_EQ(g.eggs.egg_laying[0], 1);
}

TEST_F(Bites, DyingWithSplatsPendingFadesThemAndCountsADeathStep) {
  auto& t = g.serpents;
  serpent(3, 2, 'a', 3, 3, 8, 4);
  t.serpent_dying[3] = 1;
  t.serpent_death_count[3] = 6;
  t.drop_active[3][2] = 1, t.drop_timer[3][2] = 5, t.drop_screen[3][2] = anchor_of(3, 3, 8, 4);
  t.serpent_drop_count[3] = 1;
  dying_step(g, 3);
  EXPECT_TRUE(shows(m, splat_frame_records[1], anchor_of(3, 3, 8, 4)));
  EXPECT_EQ(t.serpent_death_count[3], 5);
  EXPECT_EQ(t.serpent_length[3], 2);  // nothing more is dropped while a splat fades

  t.serpent_death_count[3] = 0;
  dying_step(g, 3);
  EXPECT_EQ(t.serpent_death_count[3], 0);  // no steps left: stays at 0
  EXPECT_EQ(t.drop_timer[3][2], 3);
}

TEST_F(Bites, ASerpentWithNothingLeftIsGone) {
  struct Case {
    int s;
    int enemies_after;
    std::uint64_t wait;
  };
  const Case cases[] = {{0, 3, 5000}, {4, 2, 0}};
  for (const Case& c : cases) {
    Board f;
    auto& t = f.g.serpents;
    t.serpent_alive[c.s] = 1;
    t.serpent_dying[c.s] = 2;
    t.serpent_length[c.s] = 0;
    std::uint64_t before = f.m.now_ns();
    dying_step(f.g, c.s);
    EXPECT_EQ(t.serpent_alive[c.s], 0);
    EXPECT_EQ(t.serpent_dying[c.s], 0);
    EXPECT_EQ(f.g.state.live_enemy_count, c.enemies_after) << c.s;
    EXPECT_EQ(f.m.now_ns() - before, c.wait * cost::DELAY_ITERATION) << c.s;
  }
}

// --- With the other subsystems in place ---

// One tick's share of a dying player: the dying step, then the tick's own fading.
void dying_tick(Game& g) {
  if (g.serpents.serpent_dying[0] != 0) dying_step(g, 0);
  if (g.serpents.serpent_drop_count[0] != 0) fade_drops(g, 0);
}

TEST_F(Bites, ADyingPlayerOfThreeGoesInTwelveTicksOfSplatsAndOneMore) {
  std::vector<ToneEvent> tones;
  m.set_tone_log(&tones);
  serpent(0, 3, 'a', 5, 6, 8, 4);
  segment(0, 1, 5, 6, 8, 12);
  segment(0, 2, 6, 6, 8, 4);
  start_dying(g, 0, 1);  // from the head end
  const std::int16_t anchors[3] = {anchor_of(5, 6, 8, 4), anchor_of(5, 6, 8, 12),
                                   anchor_of(6, 6, 8, 4)};
  int ticks = 0;
  std::uint64_t last_tick_start = 0;
  while (g.serpents.serpent_alive[0] != 0 && ticks < 20) {
    ++ticks;
    last_tick_start = m.now_ns();
    dying_tick(g);
    if (ticks <= 12) {
      int seg = (ticks - 1) / 4;
      EXPECT_EQ(g.serpents.drop_screen[0][seg], anchors[seg]) << "tick " << ticks;
    }
  }
  EXPECT_EQ(ticks, 13);
  EXPECT_EQ(g.serpents.serpent_dying[0], 0);
  EXPECT_EQ(g.serpents.serpent_death_count[0], 0);
  EXPECT_EQ(m.now_ns() - last_tick_start,
            5000 * cost::DELAY_ITERATION);  // the last tick only waits
  for (std::int16_t a : anchors) EXPECT_TRUE(shows(m, splat_frame_records[5], std::uint16_t(a)));

  // A chirp for each new splat, and the seven notes of the death sound.
  const auto& n = note_divisors;
  const std::vector<std::uint16_t> expected = {3200,  n[19], n[18], 3200,  n[19],
                                               n[17], n[16], 3200,  n[14], n[12]};
  std::vector<std::uint16_t> heard;
  for (const ToneEvent& e : tones) heard.push_back(e.divisor);
  EXPECT_EQ(heard, expected);
}

TEST_F(Bites, AnEnemyDyingFromTheTailDropsItsSegmentsTailFirst) {
  serpent(3, 3, 'a', 5, 6, 8, 4);
  segment(3, 1, 5, 6, 8, 12);
  segment(3, 2, 6, 6, 8, 4);
  start_dying(g, 3, 0);
  dying_step(g, 3);
  EXPECT_EQ(g.serpents.drop_active[3][2], 1);
  EXPECT_EQ(g.serpents.drop_screen[3][2], anchor_of(6, 6, 8, 4));
  EXPECT_EQ(g.serpents.serpent_length[3], 2);
}

// The enemies' turn of a soak run: enemy 5 steps head-on into a longer player and loses, and
// in the same turn its head lies on the player's egg. It eats the egg but does not grow, so it
// drops the three segments it died with, in the usual number of ticks, inside its own slots.
TEST_F(Bites, AnEnemyThatLosesHeadOnAndThenEatsAnEggStillDiesInTheUsualTime) {
  serpent(0, 5, 'a', 5, 6, 8, 4);
  serpent(5, 3, 'z', 5, 6, 8, 0);
  auto& t = g.serpents;
  g.eggs.egg_present[0] = 1;
  g.eggs.egg_cell[0] = std::int16_t(cell_code(5, 6));
  g.state.egg_growth_enabled = 1;

  g.state.current_serpent = 5;
  check_bites(g, 5);
  eat_eggs(g);
  ASSERT_EQ(t.serpent_dying[5], 2);
  EXPECT_EQ(g.eggs.egg_present[0], 0);
  EXPECT_EQ(t.serpent_length[5], 3);
  EXPECT_EQ(t.serpent_length_at_death[5], 3);

  const auto before = t.drop_active;
  int ticks = 0;
  while (t.serpent_alive[5] != 0 && ticks < 100) {
    ++ticks;
    dying_step(g, 5);
    if (t.serpent_drop_count[5] != 0) fade_drops(g, 5);
  }
  EXPECT_EQ(ticks, 13);
  EXPECT_EQ(t.serpent_dying[5], 0);
  EXPECT_EQ(g.state.live_enemy_count, 2);
  for (int s = 0; s < SERPENT_COUNT; ++s) {
    if (s == 5) continue;
    EXPECT_EQ(t.drop_active[s], before[s]) << "serpent " << s;
  }
}

TEST_F(Bites, LosingASegmentDropsTheTail) {
  serpent(4, 4, 'a', 5, 6, 8, 4);
  segment(4, 3, 7, 1, 8, 4);
  g.eggs.egg_laying[4] = 1;
  g.eggs.enemy_egg_busy = 1;
  lose_segment(g, 4);
  EXPECT_EQ(g.serpents.serpent_length[4], 3);
  EXPECT_EQ(g.serpents.drop_active[4][3], 1);
  EXPECT_EQ(g.serpents.drop_timer[4][3], 6);
  EXPECT_EQ(g.serpents.drop_screen[4][3], anchor_of(7, 1, 8, 4));
  EXPECT_EQ(g.eggs.egg_laying[4], 0);  // the laying is cut short
}

TEST_F(Bites, TheWinnerGrowsUpToSeven) {
  for (int length : {5, 7}) {
    Board f;
    f.serpent(0, length, 'a', 5, 6, 8, 4);
    f.serpent(4, 4, 'z', 5, 6, 8, 0);
    check_bites(f.g, 4);
    EXPECT_EQ(f.g.serpents.serpent_length[0], length < 7 ? length + 1 : 7);
  }
}

TEST_F(Bites, ALoserJustOutOfItsNestHasTheNestBarsClosedAgain) {
  const std::array<std::uint8_t, 8> closed = {1, 6, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  const std::array<std::uint8_t, 8> closed_frame = {1, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  {  // an enemy of length 4 released at 100 is out by 145; beaten at 200 < 205
    Board f;
    f.g.state.enemy_clock = 200;
    f.g.serpents.release_tick[4] = 100;
    f.serpent(0, 5, 'a', 5, 6, 8, 4);
    f.serpent(4, 4, 'z', 5, 6, 8, 0);
    check_bites(f.g, 4);
    EXPECT_TRUE(shows(f.m, closed, enemy_gate_bar));
    EXPECT_TRUE(shows(f.m, closed_frame, enemy_door_bar));
    EXPECT_FALSE(shows(f.m, closed, player_gate_bar));
  }
  {  // long out: nothing drawn
    Board f;
    f.g.state.enemy_clock = 205;
    f.g.serpents.release_tick[4] = 100;
    f.serpent(0, 5, 'a', 5, 6, 8, 4);
    f.serpent(4, 4, 'z', 5, 6, 8, 0);
    check_bites(f.g, 4);
    EXPECT_FALSE(shows(f.m, closed, enemy_gate_bar));
  }
  {  // a player of length 3 with 24 entry steps, beaten at step 83 < 84
    Board f;
    f.g.state.player_step_count = 83;
    f.g.serpents.release_tick[0] = 0;
    f.serpent(0, 3, 'a', 5, 6, 8, 4);
    f.serpent(4, 4, 'z', 5, 6, 8, 0);
    check_bites(f.g, 4);
    EXPECT_TRUE(shows(f.m, closed, player_gate_bar));
    EXPECT_FALSE(shows(f.m, closed, enemy_gate_bar));
  }
}

TEST_F(Bites, FadingSoundsByKindAndNotWhileLaying) {
  struct Case {
    int s;
    bool laying;
    std::vector<std::uint16_t> divisors;  // over six frames
  };
  const Case cases[] = {
      {0, false, {3200}},
      {2, false, {3200}},
      {3, false, {2800, 2400}},
      {6, false, {2800, 2400}},  // the hatchling fades with the enemies' chirp
      {0, true, {}},
      {5, true, {}},
  };
  for (const Case& c : cases) {
    Board f;
    std::vector<ToneEvent> tones;
    f.m.set_tone_log(&tones);
    auto& t = f.g.serpents;
    t.drop_active[c.s][1] = 1, t.drop_timer[c.s][1] = 6,
    t.drop_screen[c.s][1] = anchor_of(2, 2, 8, 4);
    t.serpent_drop_count[c.s] = 2;  // a second splat elsewhere keeps the laying going
    f.g.eggs.egg_laying[c.s] = c.laying ? 1 : 0;
    for (int i = 0; i < 6; ++i) fade_drops(f.g, c.s);
    std::vector<std::uint16_t> heard;
    for (const ToneEvent& e : tones) heard.push_back(e.divisor);
    EXPECT_EQ(heard, c.divisors) << c.s;
  }
}

TEST_F(Bites, AnEggUnderASplatIsDrawnAgain) {
  const std::uint16_t at = anchor_of(4, 4, 8, 2);
  g.eggs.egg_present[3] = 1;
  g.eggs.egg_screen[3] = std::int16_t(at + 80);
  auto& t = g.serpents;
  t.drop_active[0][1] = 1, t.drop_timer[0][1] = 6, t.drop_screen[0][1] = std::int16_t(at);
  t.serpent_drop_count[0] = 1;
  fade_drops(g, 0);
  EXPECT_TRUE(shows(m, egg_sprite_enemy, std::uint16_t(at + 80)));
}

}  // namespace
