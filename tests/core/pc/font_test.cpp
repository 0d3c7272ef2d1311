// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/pc/font.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The console font, decompressed: a PSF1 of 256 glyphs whose Unicode table starts at 2052.
Bytes console_font_bytes() {
  Bytes out;
  gzFile f = gzopen(find_console_font().c_str(), "rb");
  std::uint8_t buf[4096];
  for (int n; f && (n = gzread(f, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
  if (f) gzclose(f);
  return out;
}

void write_bytes(const std::string& path, const Bytes& b) {
  write_text_file(path, std::string(b.begin(), b.end()));
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// A PSF2 of 8x8 glyphs: glyph g maps the code point first + g.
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
  b.resize(32 + 8 * count, 0x5A);
  for (std::uint32_t g = 0; g < count; ++g) {
    b.push_back(std::uint8_t(first + g));  // ASCII: one byte of UTF-8
    b.push_back(0xFF);
  }
  return b;
}

std::string load_error(const Bytes& b, const std::string& name) {
  const std::string path = temp_path(name);
  write_bytes(path, b);
  std::string error;
  auto font = load_font(path, error);
  return font ? "" : error.substr(error.find(path) + path.size());
}

TEST(Font, TheConsoleFontAndAWholePsf2Load) {
  std::string error;
  auto font = load_font(find_console_font(), error);
  ASSERT_TRUE(font) << error;
  EXPECT_NE(font->glyphs['A'], font->glyphs[' ']);
  EXPECT_EQ(load_error(psf2(95, 0x20), "ascii.psf"), "");
}

TEST(Font, BrokenFontsAreRefusedWithTheReason) {
  const Bytes whole = console_font_bytes();
  ASSERT_GT(whole.size(), 2052u);
  Bytes huge = psf2(95, 0x20);
  put32(huge, 16, 0x20000000);  // a glyph count that would overflow the table's offset
  Bytes bad_header = psf2(95, 0x20);
  put32(bad_header, 8, 0xFFFFFF00);
  struct Case {
    const char* what;
    Bytes bytes;
    std::string error;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) EXPECT_EQ(load_error(c.bytes, "broken.psf"), c.error) << c.what;
}

TEST(Font, DamagedCompressionAndEndlessFilesAreRefused) {
  const Bytes gz = read_file(find_console_font());
  ASSERT_GT(gz.size(), 100u);
  Bytes cut(gz.begin(), gz.begin() + long(gz.size() / 2));
  Bytes damaged = gz;
  for (std::size_t i = 20; i < 60; ++i) damaged[i] ^= 0x55;
  struct Case {
    const char* what;
    std::string path;
    std::string error;
  };
  write_bytes(temp_path("cut.psf.gz"), cut);
  write_bytes(temp_path("damaged.psf.gz"), damaged);
  const Case cases[] = {
      {"cut", temp_path("cut.psf.gz"), "cannot read font file " + temp_path("cut.psf.gz") + ": "},
      {"damaged", temp_path("damaged.psf.gz"),
       "cannot read font file " + temp_path("damaged.psf.gz") + ": "},
      {"missing", "/nonexistent.psf",
       "cannot read font file /nonexistent.psf: No such file or directory"},
      {"endless", "/dev/zero", "/dev/zero is larger than 1 MiB: not a console font"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(load_font(c.path, error)) << c.what;
    if (c.error.back() == ' ') {  // the reason is zlib's
      EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.what;
      EXPECT_GT(error.size(), c.error.size()) << error;
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
