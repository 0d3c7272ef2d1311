// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pc/font.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// console_font_bytes(): a PSF1 of 256 glyphs whose Unicode table starts at 2052.

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// A PSF2 of 8x8 glyphs: glyph g maps the code point first + g, and each of its rows is g + 1.
Bytes psf2(std::uint32_t count, char32_t first) {
  Bytes b(32, 0);
  const std::uint8_t magic[] = {0x72, 0xB5, 0x4A, 0x86};
  std::copy(magic, magic + 4, b.begin());
  put32(b, 8, 32);
  put32(b, 12, 1);
  put32(b, 16, count);
  put32(b, 20, 8);
  put32(b, 24, 8);
  put32(b, 28, 8);
  for (std::uint32_t g = 0; g < count; ++g) b.insert(b.end(), 8, std::uint8_t(g + 1));
  for (std::uint32_t g = 0; g < count; ++g) {
    b.push_back(std::uint8_t(first + g));  // ASCII: one byte of UTF-8
    b.push_back(0xFF);
  }
  return b;
}

// The reason the parser gives, without the name it begins with; empty when the font is taken.
std::string parse_error(const Bytes& b) {
  std::string error;
  auto font = parse_font(b, "font.psf", error);
  return font ? "" : error.substr(std::string("font.psf").size());
}

TEST(Font, TheConsoleFontAndAWholePsf2Parse) {
  std::string error;
  auto font = parse_font(console_font_bytes(), "console", error);
  ASSERT_TRUE(font) << error;
  EXPECT_NE(font->glyphs['A'], font->glyphs[' ']);
  EXPECT_EQ(parse_error(psf2(95, 0x20)), "");
}

// A multi-code-point sequence names no single character: the glyph it follows keeps its own
// code point, and the characters in the sequence map to their own glyphs.
TEST(Font, SequencesInTheUnicodeTableMapNoCharacter) {
  Bytes b = psf2(95, 0x20);
  const std::size_t table = 32 + 8 * 95;
  ASSERT_EQ(b[table], 0x20);
  const std::uint8_t sequence[] = {0xFE, 'B', 'C'};  // before the space glyph's terminator
  b.insert(b.begin() + long(table) + 1, sequence, sequence + 3);
  std::string error;
  auto font = parse_font(b, "font.psf", error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->glyphs[' '][0], 1);
  EXPECT_EQ(font->glyphs['B'][0], 'B' - 0x20 + 1);
  EXPECT_EQ(font->glyphs['C'][7], 'C' - 0x20 + 1);
}

TEST(Font, BrokenFontsAreRefusedWithTheReason) {
  const Bytes whole = console_font_bytes();
  ASSERT_GT(whole.size(), 2052u);
  Bytes huge = psf2(95, 0x20);
  put32(huge, 16, 0x20000000);  // a glyph count that would overflow the table's offset
  Bytes bad_header = psf2(95, 0x20);
  put32(bad_header, 8, 0xFFFFFF00);
  Bytes wide = psf2(95, 0x20);
  put32(wide, 28, 9);
  Bytes no_table = whole;
  no_table[2] &= 0x01;  // PSF1 mode bits: 512 glyphs kept, the table flags cleared
  struct Case {
    const char* what;
    Bytes bytes;
    std::string error;
  };
  const Case cases[] = {
      {"empty", {}, " is not a PSF console font"},
      {"not a PSF", Bytes(64, 'x'), " is not a PSF console font"},
      {"9 pixels wide", wide, " is not an 8x8 font"},
      {"no table", no_table, " has no Unicode table"},
      {"cut at the table", Bytes(whole.begin(), whole.begin() + 2052),
       ": its Unicode table is cut short"},
      {"cut in the table", Bytes(whole.begin(), whole.begin() + 2052 + 301),
       ": its Unicode table is cut short"},
      {"last byte gone", Bytes(whole.begin(), whole.end() - 1), ": its Unicode table is cut short"},
      {"cut in the glyphs", Bytes(whole.begin(), whole.begin() + 1000), " is cut short"},
      {"no glyphs", psf2(0, 0x20), " has no glyphs"},
      {"too few glyphs", psf2(26, 'A'),
       " has no glyph for 68 of the characters the programs print (!\"#$%&'()*+,...)"},
      {"huge glyph count", huge, " is cut short"},
      {"header past the end", bad_header, " is cut short"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_error(c.bytes), c.error) << c.what;
}

}  // namespace
