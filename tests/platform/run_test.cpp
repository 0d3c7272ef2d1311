// SPDX-License-Identifier: MIT
// The game program run headless, as a user would run it.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

// Runs the game executable as a process of its own and judges it from outside, by its exit status,
// its error text and the files it leaves. The headless runs that should succeed have a fixed seed
// and a stop time, so they end by themselves and can be compared byte for byte.
const std::string GAME = COIL_GAME_EXE;

TEST(GameRun, HeadlessWritesAScreenshotAndTheScreenDump) {
  std::string png = temp_path("s.png"), bin = temp_path("s.bin");
  ASSERT_EQ(run_program_file(GAME, "--headless --seed 7 --stop-after 6 --screenshot " + png +
                                       " --dump-screen " + bin),
            0);
  auto screen = read_file(bin);
  ASSERT_EQ(screen.size(), 16384u);
  // The playfield frame is there; only the nests' doors in its bottom line may be open.
  for (int x = 4; x <= 315; ++x) {
    EXPECT_EQ(screen_pixel(screen, x, 21), 3) << x;
    // Two stretches of 24 columns, 4..27 and 244..267, are left out in row 198 only; the row at
    // the top is checked over its full width.
    bool door = (x >= 4 && x <= 27) || (x >= 244 && x <= 267);
    if (!door) {
      EXPECT_EQ(screen_pixel(screen, x, 198), 3) << x;
    }
  }
  // These rows include 21 and 198, so the corners that the loop over x leaves out are checked
  // here.
  for (int y = 21; y <= 198; ++y) {
    EXPECT_EQ(screen_pixel(screen, 3, y), 3) << y;
    EXPECT_EQ(screen_pixel(screen, 316, y), 3) << y;
  }
  auto header = read_file(png);
  ASSERT_GT(header.size(), 24u);
  EXPECT_EQ(header[1], 'P');
  // A PNG stores its width and height as big-endian numbers at bytes 16 and 20; 320 is 0, 0, 1,
  // 64.
  EXPECT_EQ((header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]), 320);
  EXPECT_EQ((header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]), 200);
}

TEST(GameRun, SameOptionsGiveTheSameFiles) {
  std::string keys = temp_path("echo.keys");
  write_text_file(keys, "0.5 a\n1 +\n1.5 #200\n");
  for (int run = 0; run < 2; ++run)
    ASSERT_EQ(run_program_file(GAME, "--headless --seed 7 --stop-after 2 --keys " + keys +
                                         " --dump-screen " + temp_path("d" + std::to_string(run)) +
                                         " --wav " + temp_path("w" + std::to_string(run))),
              0);
  EXPECT_EQ(read_file(temp_path("d0")), read_file(temp_path("d1")));
  EXPECT_EQ(read_file(temp_path("w0")), read_file(temp_path("w1")));
}

TEST(GameRun, MistakesGiveAOneLineErrorAndNothingStarts) {
  struct Case {
    std::string args;
    int status;
    std::string error;
  };
  std::string bad_keys = temp_path("bad.keys");
  write_text_file(bad_keys, "0 a\n1 nosuchkey\n");
  // A bad argument or key script ends with status 2, an unreadable font file with 1.
  const Case cases[] = {
      {"--bogus", 2, "game: unknown option '--bogus' (try --help)\n"},
      {"--headless --seed x --stop-after 1", 2,
       "game: bad value 'x' for --seed: a number 0..65535\n"},
      {"--headless --stop-after 1 --keys " + bad_keys, 2,
       "game: " + bad_keys + ": line 2: unknown key 'nosuchkey'\n"},
      {"--headless --stop-after 1 --font /nonexistent.psf", 1,
       "game: cannot read font file /nonexistent.psf\n"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(run_program_file(GAME, c.args, &err), c.status) << c.args;
    EXPECT_EQ(err, c.error);
  }
}

}  // namespace
