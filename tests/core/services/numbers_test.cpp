// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/services/services.h"

namespace {

// Pins the number helpers: the random generator, the formatter that writes values as text into a
// caller's buffer, and max, min and abs. The generator's state is the caller's 16-bit seed, which
// next_random advances with each draw. A test therefore depends only on the seed or buffer it sets
// up itself.
TEST(Random, SeedZeroGivesTheKnownFirstValue) {
  std::uint16_t seed = 0;
  seed_random(seed, 0);
  EXPECT_EQ(next_random(seed), 26915);
  EXPECT_EQ(seed, 0x6923);
}

TEST(Random, LowBitsRepeatWithShortPeriods) {
  std::uint16_t seed = 1234;
  for (int k : {1, 5, 7}) {  // next_random mod 2^k takes every value once per 2^k draws
    std::set<int> seen;
    // A full set after 2^k draws means no remainder came twice: for k = 5, 32 draws give 32
    // values.
    for (int i = 0; i < (1 << k); ++i) seen.insert(next_random(seed) % (1 << k));
    EXPECT_EQ(int(seen.size()), 1 << k);
  }
  // The whole state runs through all 65 536 values before it repeats.
  std::uint16_t start = seed;
  int period = 0;
  // Draws before comparing, since seed equals start on entry. If the state never came back, the
  // bound would end the loop at 65537 and fail the check below.
  do {
    next_random(seed);
    ++period;
  } while (seed != start && period <= 65536);
  EXPECT_EQ(period, 65536);
  for (int i = 0; i < 1000; ++i) {
    int v = next_random(seed);
    EXPECT_TRUE(v >= 0 && v <= 32767);
  }
}

TEST(Format, TheThreeFormsOfTheGame) {
  struct Case {
    const char* format;
    std::initializer_list<int> values;
    const char* expect;
  };
  const Case cases[] = {
      {"%03d%04d", {0, 150}, "0000150"},
      {"%03d%04d", {12, 3456}, "0123456"},
      {"%03d%04d", {1234, 5}, "12340005"},  // longer than the width: written in full
      {"%03d%04d", {-1, -20}, "0-10-20"},   // zero fill before the minus sign
      {"%03d", {-5}, "0-5"},
      {"%d ", {3}, "3 "},
      {"%d ", {-3}, "-3 "},
      {"%d ", {-32768}, "-32768 "},
      {"%02d", {7}, "07"},
      {"%02d", {123}, "123"},
      {"%02d", {0}, "00"},
  };
  for (const Case& c : cases) {
    char buf[16];
    EXPECT_STREQ(format_text(buf, c.format, c.values), c.expect) << c.format;
  }
}

TEST(Format, NeverWritesPastTheBuffer) {
  char buf[8];
  std::fill(std::begin(buf), std::end(buf), 'x');
  char guard = 'g';
  // Five bytes hold four characters and the NUL, so "1234567" is cut to "1234" and buf[5] keeps
  // its fill.
  format_text(std::span<char>(buf, 5), "%03d%04d", {123, 4567});
  EXPECT_STREQ(buf, "1234");
  EXPECT_EQ(buf[5], 'x');
  EXPECT_EQ(guard, 'g');
}

TEST(Helpers, MaxMinAbs) {
  EXPECT_EQ(max_of(-1, 0), 0);
  EXPECT_EQ(min_of(-1, 0), -1);
  EXPECT_EQ(abs_of(-5), 5);
  EXPECT_EQ(abs_of(7), 7);
  EXPECT_EQ(max_of(4, 4), 4);
}

}  // namespace
