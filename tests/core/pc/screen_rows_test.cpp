// SPDX-License-Identifier: MIT
// Decoding rows of screen memory and finding where two screens differ: what the window, the
// web page and the screenshots all draw from.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/pc/display.h"
#include "core/pc/screen.h"

namespace {

using ChangedRun = std::tuple<int, int, int>;  // row, first byte, end byte

std::vector<ChangedRun> runs(const ScreenMemory& now, const ScreenMemory& was, int join) {
  std::vector<ChangedRun> out;
  find_changed_runs(now, was, join, [&](int y, int b0, int b1) { out.emplace_back(y, b0, b1); });
  return out;
}

TEST(ScreenRows, DecodingTakesTheLeftmostPixelFromTheTopBits) {
  constexpr Colours colours = {10, 11, 12, 13};
  const std::uint8_t bytes[] = {0x1B, 0xE4};
  std::vector<std::uint32_t> out(8, 0);
  decode_row(bytes, 2, colours, out.data());
  EXPECT_EQ(out, (std::vector<std::uint32_t>{10, 11, 12, 13, 13, 12, 11, 10}));

  // Odd rows come from the second bank.
  ScreenMemory screen{};
  screen[screen_offset(4, 1)] = 0xC0;
  std::vector<std::uint32_t> picture(SCREEN_W * SCREEN_H);
  decode_screen(screen, colours, picture.data());
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i)
    ASSERT_EQ(picture[std::size_t(i)], i == SCREEN_W + 4 ? 13u : 10u) << i;
}

TEST(ScreenRows, ChangedBytesCloseTogetherShareARun) {
  struct Case {
    std::vector<int> changed;  // bytes of row 5
    int join;
    std::vector<ChangedRun> want;
  } cases[] = {
      {{3, 5}, 2, {{5, 3, 6}}},
      {{3, 6}, 2, {{5, 3, 4}, {5, 6, 7}}},
      {{0, 79}, ROW_BYTES, {{5, 0, 80}}},
      {{0, 1, 2, 40, 79}, 1, {{5, 0, 3}, {5, 40, 41}, {5, 79, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.changed.size()) + " bytes, join " + std::to_string(c.join));
    ScreenMemory was{}, now{};
    for (int b : c.changed) now[screen_offset(4 * b, 5)] = 1;
    EXPECT_EQ(runs(now, was, c.join), c.want);
  }
}

TEST(ScreenRows, RunsComeRowByRowAndOnlyFromShownBytes) {
  ScreenMemory was{}, now{};
  now[screen_offset(8, 3)] = 1;  // odd bank, row 3
  now[screen_offset(0, 2)] = 1;  // even bank, row 2
  now[SHOWN_BANK_BYTES] = 1;     // past the even bank's last row
  now[SCREEN_BYTES - 1] = 1;     // past the odd bank's last row
  EXPECT_EQ(runs(now, was, 2), (std::vector<ChangedRun>{{2, 0, 1}, {3, 2, 3}}));

  // A caller may bring each run up to date as it is told of it; then nothing differs.
  find_changed_runs(now, was, 0, [&](int y, int b0, int b1) {
    for (int b = b0; b < b1; ++b) was[screen_offset(4 * b, y)] = now[screen_offset(4 * b, y)];
  });
  EXPECT_TRUE(runs(now, was, 0).empty());
}

}  // namespace
