// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "core/services/services.h"
#include "support/test_support.h"

namespace {

// Checks the keyboard, text, delay, tone and clock services on a test machine whose time is
// simulated: services charge it instead of really waiting. Timed services are judged by what
// now_ns() reads afterwards, and text by the screen bytes and the cursor column. The totals are
// exact because a new machine starts at time zero.
TEST(Keyboard, KeysComeInOrderOnceEach) {
  TestMachine m({{0, 'a'}, {0, 'b'}});
  // -1 means a key is waiting and 0 that none is; asking does not take the key.
  EXPECT_EQ(key_waiting(m), -1);
  EXPECT_EQ(read_key(m), 'a');
  EXPECT_EQ(key_waiting(m), -1);
  EXPECT_EQ(read_key(m), 'b');
  EXPECT_EQ(key_waiting(m), 0);
}

TEST(Text, PutCharWritesTheWholeCellInColourThree) {
  TestMachine m;
  // The cell at row 2, column 1 covers x 8 to 15, two bytes a row; filling it first shows that a
  // blank clears it.
  for (int y = 16; y < 24; ++y)
    m.vram(screen_offset(8, y)) = 0x55, m.vram(screen_offset(12, y)) = 0x55;
  set_cursor(m, 2, 1);
  put_char(m, ' ');
  for (int y = 16; y < 24; ++y) {
    EXPECT_EQ(m.screen()[screen_offset(8, y)], 0);
    EXPECT_EQ(m.screen()[screen_offset(12, y)], 0);
  }
  put_char(m, 'H');
  int lit = 0;
  for (int y = 16; y < 24; ++y)
    for (int x = 8; x < 16; ++x) {
      // Four pixels share a byte, the leftmost in the top two bits: x = 9 shifts by 4.
      int v = (m.screen()[screen_offset(x, y)] >> (6 - 2 * (x % 4))) & 3;
      EXPECT_TRUE(v == 0 || v == 3);
      lit += v == 3;
    }
  EXPECT_GT(lit, 10);
  EXPECT_EQ(m.cursor_col, 1);  // put_char leaves the cursor
}

TEST(Text, PrintAtStopsAtTheNulOrAfterEightyCharacters) {
  TestMachine m;
  std::string long_text(90, 'X');
  print_at(m, long_text.c_str(), 3, 0);
  EXPECT_EQ(m.cursor_col, 80);
  EXPECT_EQ(m.now_ns(), 80 * cost::CHAR);

  TestMachine n;
  print_at(n, "SCORE", 1, 12);
  EXPECT_EQ(n.cursor_col, 17);
  EXPECT_EQ(n.now_ns(), 5 * cost::CHAR);
}

TEST(Text, ColumnIsAByteAndWraps) {
  TestMachine m;
  print_at(m, "ab", 0, 255);
  // 'a' at column 255 steps the cursor to 0, and 'b' then leaves it at 1.
  EXPECT_EQ(m.cursor_col, 1);
}

TEST(Delay, GameFormAddsTheAdjustmentWithSixteenBitWrap) {
  struct Case {
    std::int16_t count, adjust;
    std::uint64_t iterations;
  };
  // The sum is held between 0 and 32767: -32768 + -1 waits 0, and 32000 + 32500 waits 32767.
  const Case cases[] = {
      {5000, 500, 5500},   {5000, -32536, 0},     {0, 0, 0}, {-5, 0, 0},
      {100, 32500, 32600}, {32000, 32500, 32767},  // a sum past the top waits the longest
      {-32768, -1, 0},     {32767, 0, 32767},     {1, 0, 1},
  };
  for (const Case& c : cases) {
    TestMachine m;
    delay(m, c.count, c.adjust);
    EXPECT_EQ(m.now_ns(), c.iterations * cost::DELAY_ITERATION) << c.count << " + " << c.adjust;
  }
}

TEST(Delay, TitleFormWaitsSixtyFiveThousandIterationsForZero) {
  TestMachine m;
  title_delay(m, 0);
  // Here a count of 0 is the longest wait, while delay charges nothing for a sum of 0.
  EXPECT_EQ(m.now_ns(), 65536 * cost::DELAY_ITERATION);
  TestMachine n;
  title_delay(n, 20000);
  EXPECT_EQ(n.now_ns(), 20000 * cost::DELAY_ITERATION);
}

TEST(Tone, BlocksForItsUnitsAndZeroMeansSixtyFiveThousand) {
  TestMachine m;
  sound_tone(m, 30, 5000);
  EXPECT_EQ(m.now_ns(), 30 * cost::TONE_UNIT);
  TestMachine n;
  sound_tone(n, 0, 5000);
  EXPECT_EQ(n.now_ns(), 65536 * cost::TONE_UNIT);
}

TEST(Clock, TicksStartAtTheSeedAndRunAtEighteenPointTwoHertz) {
  TestMachine m;
  m.set_tick_base(65530);
  EXPECT_EQ(read_clock_ticks(m), 65530);
  m.charge(10'000'000'000ULL);  // ten seconds: 182 ticks, wrapping past 65535
  // 65530 + 182 = 65712, which reads as 176 in 16 bits.
  EXPECT_EQ(read_clock_ticks(m), std::uint16_t(65530 + 182));
}

}  // namespace
