// SPDX-License-Identifier: MIT
// The title sequence run in the test process: the frog's walk and tunes, the seed, the
// emblem's mirror, and what a key press at each stage does.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "core/pc/machine.h"  // StartProgram
#include "core/services/pixel_art.h"
#include "core/title/title.h"
#include "support/test_support.h"

namespace {

constexpr std::uint64_t SECOND = 1'000'000'000;
constexpr std::uint16_t FROG_END = 34 * 80 + 59;  // pixel row 68, byte 59

bool rows_blank(const Machine& m, int first_text_row, int last_text_row) {
  for (int y = first_text_row * 8; y < (last_text_row + 1) * 8; ++y)
    for (int b = 0; b < 80; ++b)
      if (m.screen()[screen_offset(b * 4, y)]) return false;
  return true;
}

// Whether the text stands at its place on the screen, glyph for glyph.
bool text_shown(const Machine& m, const char* text, int row, int column) {
  TestMachine ref;
  print_at(ref, text, std::uint8_t(row), std::uint8_t(column));
  for (int y = row * 8; y < row * 8 + 8; ++y)
    for (int x = column * 8; x < (column + int(std::strlen(text))) * 8; x += 4)
      if (m.screen()[screen_offset(x, y)] != ref.screen()[screen_offset(x, y)]) return false;
  return true;
}
bool any_credit_shown(const Machine& m) {
  return text_shown(m, TITLE_AUTHOR_CREDIT, 18, 20) ||
         text_shown(m, TITLE_CONVERSION_CREDIT, 21, 5) || text_shown(m, TITLE_THIRD_CREDIT, 23, 12);
}

bool serpents_still(const Title& t) {
  for (int i = 0; i < TITLE_SERPENTS; ++i)
    if (t.serpents.ts_leg_steps[i] || t.serpents.ts_leg[i] || t.serpents.ts_head[i]) return false;
  return true;
}

TEST(TitleFrog, WalksLegsOfTenThenFiveAndEndsWithASingleStepDown) {
  TestMachine m;
  Title t(m);
  title_frog_init(t);
  t.frog.title_frog_pause_odds = 1;  // sets off again at once at every leg's end
  std::vector<int> steps_per_leg{0};
  int index = 0;
  while (t.frog.title_frog_index < TITLE_FROG_LEGS) {
    title_frog_step(t);
    if (t.frog.title_frog_index != index) {
      index = t.frog.title_frog_index;
      steps_per_leg.push_back(0);
    }
    ++steps_per_leg.back();
  }
  EXPECT_EQ(steps_per_leg,
            (std::vector<int>{9, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 5, 5, 1}));
  EXPECT_EQ(t.frog.title_frog_screen, FROG_END);
  EXPECT_EQ(t.frog.title_frog_sprite, FROG_SET_A[1].data());  // facing down

  // Each step wiped the frog's last place: only the frog at its end is left on the screen.
  TestMachine expect;
  blit_copy(expect, FROG_SET_A[1].data(), FROG_END);
  EXPECT_EQ(m.screen(), expect.screen());
}

TEST(TitleFrog, PausesAtLegEndsInPlaceAndStillEndsWhereItShould) {
  TestMachine m;
  Title t(m);
  title_frog_init(t);
  int steps = 0, pauses = 0;
  while (t.frog.title_frog_index < TITLE_FROG_LEGS) {
    const auto before = t.frog;
    title_frog_step(t);
    ++steps;
    if (t.frog.title_frog_screen == before.title_frog_screen) {
      ++pauses;
      ASSERT_EQ(before.title_frog_steps_left, 0);
      ASSERT_EQ(t.frog.title_frog_index, before.title_frog_index);
    }
  }
  EXPECT_EQ(steps, 130 + pauses);
  EXPECT_GT(pauses, 13 * 5);  // thirteen leg ends at odds of 1 in 20: far more than a few
  EXPECT_EQ(t.frog.title_frog_screen, FROG_END);
}

TEST(TitleFrog, PlaysItsTunesOnTheStartLegAndTheFourthAndEighthLegs) {
  TestMachine m;
  std::vector<ToneEvent> log;
  m.set_tone_log(&log);
  Title t(m);
  title_frog_init(t);
  t.frog.title_frog_pause_odds = 1;
  std::vector<std::tuple<int, int, int>> heard;  // index, steps left, divisor
  while (t.frog.title_frog_index < TITLE_FROG_LEGS) {
    const std::size_t before = log.size();
    title_frog_step(t);
    for (std::size_t k = before; k < log.size(); ++k) {
      heard.emplace_back(t.frog.title_frog_index, t.frog.title_frog_steps_left, log[k].divisor);
      EXPECT_EQ(log[k].units, 30u);
    }
  }
  const std::vector<std::tuple<int, int, int>> tune = {
      {0, 7, 9000}, {0, 3, 7000}, {0, 1, 4000},                // the start leg
      {4, 9, 6000}, {4, 7, 9000}, {4, 3, 7000}, {4, 1, 4000},  // the fourth leg
      {8, 9, 6000}, {8, 7, 9000}, {8, 3, 7000}, {8, 1, 4000},  // the eighth
  };
  EXPECT_EQ(heard, tune);
}

TEST(TitleFrog, SeedsFromTheTickCounterTakenAsASignedNumber) {
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {
      {5, 5}, {0xFFFB, 5}, {0x7FFF, 0x7FFF}, {0x8001, 0x7FFF}, {0x8000, 0x8000}};
  for (auto [ticks, seed] : cases) {
    TestMachine m;
    m.set_tick_base(ticks);
    Title t(m);
    title_frog_init(t);
    EXPECT_EQ(t.random_seed, seed) << ticks;
  }
}

TEST(TitleEmblem, MirrorSwapsPixelPairsEndForEndAndTwiceGivesItBack) {
  EmblemRecord e = EMBLEM_HALF;
  const auto half = e;
  e[2] = 0xE4;   // pixels 3 2 1 0 at the start of the first row
  e[13] = 0x1B;  // pixels 0 1 2 3 at its end
  mirror_emblem(e);
  EXPECT_EQ(e[2], 0xB1);   // 2 3 0 1: the pairs change places, each keeps its order
  EXPECT_EQ(e[13], 0x4E);  // 1 0 3 2
  mirror_emblem(e);
  EXPECT_EQ(e[2], 0xE4);
  EXPECT_EQ(e[13], 0x1B);
  e = half;
  mirror_emblem(e);
  mirror_emblem(e);
  EXPECT_EQ(e, half);
}

TEST(TitleEmblem, TheTwoHalvesDrawnMakeOneSymmetricPicture) {
  TestMachine m;
  Title t(m);
  blit_copy(m, t.emblem_half.data(), 27);
  mirror_emblem(t.emblem_half);
  blit_copy(m, t.emblem_half.data(), 39);
  std::vector<std::uint8_t> screen(m.screen().begin(), m.screen().end());
  int lit = 0;
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 48; ++x) {
      const int left = screen_pixel(screen, 108 + x, y);
      EXPECT_EQ(left, screen_pixel(screen, 203 - x, y)) << x << "," << y;
      EXPECT_TRUE(left == 0 || left == 3);
      lit += left != 0;
    }
  EXPECT_GT(lit, 300);
}

// Runs title_main until it hands over to the game (the key it left is still waiting).
StartProgram run_until_handover(TestMachine& m, Title& t) {
  try {
    title_main(t);
  } catch (const StartProgram& start) {
    EXPECT_EQ(key_waiting(m), -1);
    return start;
  }
}

TEST(TitleSequence, AKeyDuringTheFrogsWalkSkipsTheCreditsAndTheCrawl) {
  TestMachine m({{SECOND * 3 / 2, 'x'}});
  Title t(m);
  run_until_handover(m, t);
  EXPECT_LT(t.frog.title_frog_index, TITLE_FROG_LEGS);
  EXPECT_LT(m.now_ns(), SECOND * 3 / 2 + SECOND / 10);  // after the step it came in
  EXPECT_FALSE(any_credit_shown(m));
  EXPECT_TRUE(serpents_still(t));
  EXPECT_TRUE(text_shown(m, TITLE_PRESENTER, 6, 5));  // already there
}

TEST(TitleSequence, AKeyDuringTheLongWaitSkipsTheCredits) {
  // Where the wait ends: the same run without keys, up to the credits.
  std::uint64_t credits_at = 0;
  {
    TestMachine m;
    Title t(m);
    title_frog_init(t);
    init_video(m);
    title_sequence(t);
    credits_at = m.now_ns();
  }
  TestMachine m({{credits_at - SECOND, 'x'}});  // the wait is ten times 20 000 iterations, 3.6 s
  Title t(m);
  run_until_handover(m, t);
  EXPECT_EQ(t.frog.title_frog_index, TITLE_FROG_LEGS);
  EXPECT_FALSE(any_credit_shown(m));
  EXPECT_TRUE(rows_blank(m, 18, 24));  // the frog has left these rows by now
  EXPECT_TRUE(serpents_still(t));
}

TEST(TitleSequence, WithNoKeyTheCreditsComeAndTheSerpentsCrawl) {
  TestMachine m({}, 30 * SECOND);
  Title t(m);
  EXPECT_THROW(title_main(t), RunEnded);
  EXPECT_TRUE(text_shown(m, TITLE_AUTHOR_CREDIT, 18, 20));
  EXPECT_TRUE(text_shown(m, TITLE_CONVERSION_CREDIT, 21, 5));
  EXPECT_TRUE(text_shown(m, TITLE_THIRD_CREDIT, 23, 12));
  EXPECT_FALSE(serpents_still(t));
}

}  // namespace
