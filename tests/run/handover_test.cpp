// SPDX-License-Identifier: MIT
// The hand-over from title to game: the screen, the palette and the window's place travel in a
// memory file the game inherits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdlib>

#include "frontends/sdl/sdl_test_support.h"
#include "run/handover.h"
#include "run/window_config.h"
#include "support/test_support.h"

namespace {

Handover sample() {
  Handover h;
  for (int i = 0; i < SCREEN_BYTES; ++i) h.screen[std::size_t(i)] = std::uint8_t(i * 7 + 3);
  h.palette = 1;
  h.x = 100;
  h.y = 50;
  h.w = 800;
  h.h = 600;
  h.fullscreen = true;
  return h;
}

}  // namespace

TEST(Handover, ReadsBackAsWrittenOnceAndOnlyFromItsOwnKindOfFile) {
  const Handover h = sample();
  ASSERT_TRUE(pass_handover(h));
  const int fd = std::atoi(std::getenv(HANDOVER_VARIABLE));
  auto got = take_handover();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->screen, h.screen);
  EXPECT_EQ((std::array{got->palette, got->x, got->y, got->w, got->h}),
            (std::array{1, 100, 50, 800, 600}));
  EXPECT_TRUE(got->fullscreen);
  // Taken once: the variable is gone and the file closed.
  EXPECT_EQ(std::getenv(HANDOVER_VARIABLE), nullptr);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_FALSE(take_handover());

  // A stale variable naming some other open file, or nothing sensible, is ignored and the file
  // left alone.
  const int other = open(temp_path("other").c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(other, 0);
  for (std::string value : {std::to_string(other), std::string("1"), std::string("x")}) {
    SCOPED_TRACE(value);
    setenv(HANDOVER_VARIABLE, value.c_str(), 1);
    EXPECT_FALSE(take_handover());
    EXPECT_EQ(std::getenv(HANDOVER_VARIABLE), nullptr);
  }
  EXPECT_NE(fcntl(other, F_GETFD), -1);
  close(other);
}

TEST(Handover, AHeadlessGameFromTheTitleShowsItsPictureUntilTheScreenIsCleared) {
  // The title hands over to a stand-in that runs the real game and dumps its screen at 1 s,
  // while the start tune plays, and the start of play, after the screen was set up afresh.
  const std::string title_screen = temp_path("title.screen");
  const std::string at_tune = temp_path("tune.screen"), at_play = temp_path("play.screen");
  const std::string keys = temp_path("start.keys"), stand_in = temp_path("game.sh");
  write_text_file(keys, "3 space\n");
  write_text_file(stand_in, "#!/bin/sh\n" + std::string(COIL_GAME_EXE) +
                                " \"$@\" --stop-after 1 --dump-screen " + at_tune + " && exec " +
                                COIL_GAME_EXE + " \"$@\" --stop-after 6 --dump-screen " + at_play +
                                "\n");
  chmod(stand_in.c_str(), 0755);
  std::string err;
  ASSERT_EQ(run_program_file(COIL_TITLE_EXE,
                             "--headless --seed 1 --stop-after 20 --keys " + keys +
                                 " --dump-screen " + title_screen + " --game " + stand_in,
                             &err),
            0)
      << err;
  const std::vector<std::uint8_t> title = read_file(title_screen);
  ASSERT_EQ(title.size(), 16384u);
  EXPECT_NE(std::count(title.begin(), title.end(), 0), 16384);
  EXPECT_EQ(read_file(at_tune), title);
  // By the start of play the game has set the screen up afresh.
  EXPECT_NE(read_file(at_play), title);

  // Started as from a shell, the game's screen is blank.
  ASSERT_EQ(run_program_file(COIL_GAME_EXE, "--headless --stop-after 1 --dump-screen " + at_tune),
            0);
  EXPECT_EQ(read_file(at_tune), std::vector<std::uint8_t>(16384, 0));
}

TEST_F(WindowTest, TheGamesWindowOpensWhereTheTitlesWas) {
  Options o;
  o.speed = 100;
  o.window_x = 120;
  o.window_y = 70;
  o.window_w = 800;
  o.window_h = 600;
  TestWindow w(window_config(o, UserDirs{}, "game"));
  EXPECT_EQ(w.place(), (WindowGeometry{800, 600, 120, 70, false}));
  int sw = 0, sh = 0;
  w.shown_pixels(sw, sh);
  EXPECT_EQ(sw, 800);
  EXPECT_EQ(sh, 600);
}
