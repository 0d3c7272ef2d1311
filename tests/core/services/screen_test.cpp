// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>

#include "core/services/pixel_art.h"
#include "core/services/services.h"
#include "support/test_support.h"

namespace {

std::vector<std::uint8_t> screen_of(const Machine& m) {
  return std::vector<std::uint8_t>(m.screen().begin(), m.screen().end());
}

TEST(ScreenMemory, OffsetsFollowTheInterlacedLayout) {
  EXPECT_EQ(screen_offset(0, 0), 0);
  EXPECT_EQ(screen_offset(0, 1), 0x2000);
  EXPECT_EQ(screen_offset(319, 199), 0x2000 + 99 * 80 + 79);
  EXPECT_EQ(screen_offset(13, 22), 11 * 80 + 3);
  // One row down goes from the even bank to the odd one and back to the next even row.
  for (int y = 0; y < 199; ++y)
    EXPECT_EQ(next_row(screen_offset(17, y)), screen_offset(17, y + 1)) << y;
}

TEST(ScreenMemory, EveryAccessWrapsAt0x4000) {
  TestMachine m;
  m.vram(0x4000 + 5) = 0xAB;
  EXPECT_EQ(m.screen()[5], 0xAB);
  // A sprite placed near the end of memory wraps instead of writing past it.
  constexpr auto s = sprite_record(picture<2, 8>({"33333333", "33333333"}));
  blit_copy(m, s.data(), 0x3FFF);
  EXPECT_EQ(m.screen()[0x3FFF], 0xFF);
  EXPECT_EQ(m.screen()[0x0000], 0xFF);
}

TEST(Blit, ThreeRowsFromAnOddRowCrossBothBanks) {
  TestMachine m;
  constexpr auto s = sprite_record(picture<3, 4>({"1111", "2222", "3333"}));
  blit_copy(m, s.data(), screen_offset(8, 21));
  EXPECT_EQ(m.screen()[screen_offset(8, 21)], 0x55);
  EXPECT_EQ(m.screen()[screen_offset(8, 22)], 0xAA);
  EXPECT_EQ(m.screen()[screen_offset(8, 23)], 0xFF);
  int written = 0;
  for (auto b : m.screen()) written += b != 0;
  EXPECT_EQ(written, 3);
}

TEST(Blit, OrEdgesMergeOnlyTheirByte) {
  constexpr auto wide = sprite_record(picture<1, 12>({"111122223333"}));
  constexpr auto narrow = sprite_record(picture<2, 4>({"1.1.", "1.1."}));
  struct Case {
    void (*blit)(Machine&, Sprite, std::uint16_t);
    Sprite sprite;
    std::array<std::uint8_t, 3> expect;  // after drawing over bytes of 0x0C
  };
  const Case cases[] = {
      {blit_copy, wide.data(), {0x55, 0xAA, 0xFF}},
      {blit_or_first, wide.data(), {0x5D, 0xAA, 0xFF}},
      {blit_or_last, wide.data(), {0x55, 0xAA, 0xFF}},
      {blit_or_first, narrow.data(), {0x4C, 0x0C, 0x0C}},  // one byte wide: every byte merged
      {blit_or_last, narrow.data(), {0x4C, 0x0C, 0x0C}},
      {blit_copy, narrow.data(), {0x44, 0x0C, 0x0C}},
  };
  for (const Case& c : cases) {
    TestMachine m;
    std::uint16_t o = screen_offset(40, 50);
    for (int j = 0; j < 3; ++j) m.vram(o + j) = 0x0C, m.vram(next_row(o) + j) = 0x0C;
    c.blit(m, c.sprite, o);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.screen()[o + j], c.expect[j]) << j;
  }
  // The or-last merge on a wide sprite: its last byte keeps what was there.
  TestMachine m;
  m.vram(2) = 0x0C;
  m.vram(0) = 0x0C;
  blit_or_last(m, wide.data(), 0);
  EXPECT_EQ(m.screen()[0], 0x55);
  EXPECT_EQ(m.screen()[2], 0xFF);
}

// Offsets for the tests against the byte-by-byte rule: many near the end of screen memory,
// many near the end of the even bank, where a row's bank is told by the offset past it.
struct RandomOffsets {
  std::uint32_t seed = 12345;
  std::uint32_t next() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  }
  std::uint16_t offset(int n) {
    switch (n / 3 % 3) {
      case 0: return std::uint16_t(0x3FFF - next() % 300);
      case 1: return std::uint16_t(0x2000 - next() % 1200);
      default: return std::uint16_t(next());
    }
  }
};

// Whole-row copying against the rule byte by byte: random sprites at random offsets over
// random screens, in each of the three modes.
TEST(Blit, WholeRowsMatchTheByteByByteRule) {
  RandomOffsets random;
  auto next = [&random] { return random.next(); };
  void (*const modes[])(Machine&, Sprite, std::uint16_t) = {blit_copy, blit_or_first, blit_or_last};
  for (int n = 0; n < 300; ++n) {
    int rows = 1 + int(next() % 12), width = 1 + int(next() % (n % 5 == 0 ? 255 : 6));
    std::vector<std::uint8_t> sprite = {std::uint8_t(rows), std::uint8_t(width)};
    for (int i = 0; i < rows * width; ++i) sprite.push_back(std::uint8_t(next()));
    std::uint16_t offset = random.offset(n);
    int mode = n % 3;
    TestMachine m;
    std::array<std::uint8_t, SCREEN_BYTES> expect;
    for (int i = 0; i < SCREEN_BYTES; ++i)
      expect[std::size_t(i)] = m.vram(unsigned(i)) = std::uint8_t(next());
    std::uint16_t s = offset;
    const std::uint8_t* p = sprite.data() + 2;
    for (int r = 0; r < rows; ++r) {
      for (int j = 0; j < width; ++j, ++p) {
        std::uint8_t& b = expect[(s + j) & (SCREEN_BYTES - 1)];
        bool merged = (mode == 1 && j == 0) || (mode == 2 && j == width - 1);
        b = merged ? std::uint8_t(b | *p) : *p;
      }
      s = std::uint16_t((std::uint16_t(s + width) & 0x2000) ? s - 0x1FB0 : s + 0x2000);
    }
    modes[mode](m, sprite.data(), offset);
    ASSERT_EQ(m.screen(), expect) << "case " << n << ": " << rows << " rows of " << width << " at "
                                  << offset << ", mode " << mode;
  }
}

TEST(PlotColumn, OrsOnlyItsPixelAndEmptiesTheSource) {
  TestMachine m;
  std::array<std::uint8_t, 5> source = {0xFF, 0xAA, 0x00, 0x55, 0xFF};
  m.vram(screen_offset(6, 22)) = 0xC0;  // another pixel of the same byte stays
  plot_column(m, source.data(), 6, screen_offset(0, 22), 5);
  for (auto b : source) EXPECT_EQ(b, 0);
  EXPECT_EQ(m.screen()[screen_offset(6, 22)], 0xCC);
  EXPECT_EQ(m.screen()[screen_offset(6, 23)], 0x08);
  EXPECT_EQ(m.screen()[screen_offset(6, 24)], 0x00);
  EXPECT_EQ(m.screen()[screen_offset(6, 25)], 0x04);
  EXPECT_EQ(m.screen()[screen_offset(6, 26)], 0x0C);
}

// The same for column plots, which step down a row after each byte.
TEST(PlotColumn, MatchesTheByteByByteRule) {
  RandomOffsets random;
  for (int n = 0; n < 300; ++n) {
    int count = int(random.next() % (n % 5 == 0 ? 400 : 180));
    int x = int(random.next() % 320);
    std::uint16_t base = random.offset(n);
    if (n / 3 % 3 == 1)  // the column ends next to the end of its bank
      base = std::uint16_t((n % 2 ? 0x4000 : 0x2000) - TWO_ROWS * (count / 2) - x / 4 -
                           int(random.next() % 4));
    std::vector<std::uint8_t> source(std::size_t(count) + 1);
    for (auto& b : source) b = std::uint8_t(random.next());
    const std::uint8_t beyond = source.back();
    TestMachine m;
    std::array<std::uint8_t, SCREEN_BYTES> expect;
    for (int i = 0; i < SCREEN_BYTES; ++i)
      expect[std::size_t(i)] = m.vram(unsigned(i)) = std::uint8_t(random.next());
    auto o = std::uint16_t(base + x / 4);
    for (int i = 0; i < count; ++i) {
      expect[o & (SCREEN_BYTES - 1)] |= std::uint8_t(source[std::size_t(i)] & pixel_mask[x % 4]);
      o = std::uint16_t((std::uint16_t(o + 1) & 0x2000) ? o - 0x1FB0 : o + 0x2000);
    }
    plot_column(m, source.data(), x, base, count);
    ASSERT_EQ(m.screen(), expect) << "case " << n << ": " << count << " rows at " << x << ", "
                                  << base;
    for (int i = 0; i < count; ++i) ASSERT_EQ(source[std::size_t(i)], 0) << i;
    EXPECT_EQ(source.back(), beyond);  // nothing past the column is touched
  }
}

// Rows filled by fill_rows, found by looking at the screen.
std::vector<int> filled_rows(const Machine& m, int column) {
  std::vector<int> rows;
  for (int y = 0; y < 200; ++y)
    if (m.screen()[screen_offset(column * 4, y)]) rows.push_back(y);
  return rows;
}

TEST(FillRows, FillsOnePairMoreThanHalfTheHeight) {
  {
    TestMachine m;
    fill_rows(m, 10, 40, 2, 0, 0xFF);  // height 0 still fills a pair
    EXPECT_EQ(filled_rows(m, 10), (std::vector<int>{40, 41}));
    EXPECT_EQ(m.screen()[screen_offset(44, 41)], 0xFF);  // second byte of the width
    EXPECT_EQ(m.screen()[screen_offset(48, 41)], 0x00);
  }
  {
    TestMachine m;
    fill_rows(m, 79, 21, 1, 176, 0xC0);
    auto rows = filled_rows(m, 79);
    ASSERT_EQ(rows.size(), 178u);
    EXPECT_EQ(rows.front(), 21);
    EXPECT_EQ(rows.back(), 198);
  }
  {
    TestMachine m;
    fill_rows(m, 0, 6, 1, 3, 0x03);  // even start: pairs (6,7) and (8,9)
    EXPECT_EQ(filled_rows(m, 0), (std::vector<int>{6, 7, 8, 9}));
  }
}

TEST(PlayfieldFrame, DrawsExactlyTheFrame) {
  TestMachine m;
  draw_playfield_frame(m);
  auto screen = screen_of(m);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      bool line = (y == 21 || y == 198) && x >= 4 && x <= 315;
      bool side = (x == 3 || x == 316) && y >= 21 && y <= 198;
      EXPECT_EQ(screen_pixel(screen, x, y), line || side ? 3 : 0) << x << "," << y;
    }
  }
}

TEST(Video, InitClearsTheScreenAndWaits) {
  TestMachine m;
  m.vram(100) = 0x55;
  init_video(m);
  EXPECT_EQ(m.screen()[100], 0);
  EXPECT_GE(m.now_ns(), 32767 * cost::DELAY_ITERATION);
  select_palette(m, 1);
  EXPECT_EQ(m.palette(), 1);
}

// A run that nobody can see draws nothing, but every drawing service still charges its time
// and still empties the caller's column: the run goes on exactly as a seen one.
TEST(UnseenScreen, DrawingChargesTheSameAndKeepsItsEffectsButWritesNothing) {
  static constexpr auto wide = sprite_record(
      picture<3, 20>({"12312312312312312312", "33333333333333333333", "1.2.3.1.2.3.1.2.3.1."}));
  struct Case {
    const char* what;
    void (*draw)(Machine&, std::uint8_t* column);
  };
  const Case cases[] = {
      {"blit_copy", [](Machine& m, std::uint8_t*) { blit_copy(m, wide.data(), 0x1234); }},
      {"blit_or_first", [](Machine& m, std::uint8_t*) { blit_or_first(m, wide.data(), 0x3FFE); }},
      {"blit_or_last", [](Machine& m, std::uint8_t*) { blit_or_last(m, wide.data(), 0x1FFF); }},
      {"plot_column",
       [](Machine& m, std::uint8_t* column) { plot_column(m, column, 77, 881, 176); }},
      {"plot_column at a bank's end",
       [](Machine& m, std::uint8_t* column) { plot_column(m, column, 5, 0x3F60, 40); }},
      {"fill_rows", [](Machine& m, std::uint8_t*) { fill_rows(m, 3, 21, 5, 9, 0xAA); }},
      {"fill_rows, height -1", [](Machine& m, std::uint8_t*) { fill_rows(m, 3, 21, 5, -1, 1); }},
      {"fill_pixels", [](Machine& m, std::uint8_t*) { fill_pixels(m, 5, 23, 314, 149, 0); }},
      {"fill_pixels in one byte",
       [](Machine& m, std::uint8_t*) { fill_pixels(m, 9, 1, 10, 4, 0); }},
      {"draw_playfield_frame", [](Machine& m, std::uint8_t*) { draw_playfield_frame(m); }},
      {"print_at", [](Machine& m, std::uint8_t*) { print_at(m, "SCORE 00000", 1, 12); }},
      {"init_video", [](Machine& m, std::uint8_t*) { init_video(m); }},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, SCREEN_BYTES> before;
    for (int i = 0; i < SCREEN_BYTES; ++i) before[std::size_t(i)] = std::uint8_t(i * 7 + 3);
    std::array<std::uint8_t, 176> seen_column, unseen_column;
    for (std::size_t i = 0; i < seen_column.size(); ++i)
      seen_column[i] = unseen_column[i] = std::uint8_t(i % 3 ? 0xFF : 0);
    TestMachine seen, unseen;
    unseen.set_screen_seen(false);
    seen.load_screen(before, 0);
    unseen.load_screen(before, 0);
    c.draw(seen, seen_column.data());
    c.draw(unseen, unseen_column.data());
    EXPECT_NE(seen.screen(), before) << c.what << ": the case draws nothing when seen";
    EXPECT_EQ(unseen.screen(), before) << c.what;
    EXPECT_EQ(unseen.now_ns(), seen.now_ns()) << c.what;
    EXPECT_GT(unseen.now_ns(), 0u) << c.what;
    EXPECT_EQ(unseen_column, seen_column) << c.what;
    EXPECT_EQ(unseen.cursor_col, seen.cursor_col) << c.what;
  }
}

}  // namespace
