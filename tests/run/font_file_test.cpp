// SPDX-License-Identifier: MIT
#include "run/font_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void write_bytes(const std::string& path, const Bytes& b) {
  write_text_file(path, std::string(b.begin(), b.end()));
}

// The file gzipped as it is installed, or unpacked, reads as the same font; a broken font is
// refused with the parser's reason, which names the file.
TEST(FontFile, PlainAndGzippedFontsLoadAndTheParsersReasonNamesTheFile) {
  std::string error;
  auto packed = load_font(find_console_font(), error);
  ASSERT_TRUE(packed) << error;
  const std::string plain = temp_path("plain.psf");
  // Both paths are quoted for the shell, so a folder name with a space in it still works.
  ASSERT_EQ(run_command("gzip -dc '" + find_console_font() + "' >'" + plain + "'"), 0);
  auto unpacked = load_font(plain, error);
  ASSERT_TRUE(unpacked) << error;
  EXPECT_EQ(unpacked->glyphs, packed->glyphs);
  const std::string cut = temp_path("cut.psf");
  write_bytes(cut, Bytes{0x36, 0x04, 0x02, 0x08, 1, 2, 3});
  EXPECT_FALSE(load_font(cut, error));
  EXPECT_EQ(error, cut + " is cut short");
}

TEST(FontFile, DamagedCompressionAndEndlessFilesAreRefused) {
  const Bytes gz = read_file(find_console_font());
  // The steps below need this size: the damage reaches index 59, and half of the file has to hold
  // more than its first few bytes.
  ASSERT_GT(gz.size(), 100u);
  Bytes cut(gz.begin(), gz.begin() + long(gz.size() / 2));
  Bytes damaged = gz;
  // XOR with a value other than zero changes each byte it touches. Starting at 20 leaves the gzip
  // signature whole, so the file still looks compressed and the failure comes from what follows.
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
      {"endless", "/dev/zero", "cannot read font file /dev/zero: not a regular file"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so a message left by one case cannot satisfy the next.
    std::string error;
    EXPECT_FALSE(load_font(c.path, error)) << c.what;
    // An expected error ending in a space is only a prefix: the library's wording may vary, so the
    // test asks just that some reason follows. The "missing" and "endless" errors end in a letter
    // and are compared whole.
    if (c.error.back() == ' ') {  // the reason is zlib's
      EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.what;
      EXPECT_GT(error.size(), c.error.size()) << error;
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
