// SPDX-License-Identifier: MIT
// The title program run headless as a user would run it, handing over to a stand-in game
// that writes down the arguments it was given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/title/title.h"
#include "run/font_file.h"
#include "run/run.h"
#include "support/test_support.h"

namespace {

const std::string TITLE = COIL_TITLE_EXE;
namespace fs = std::filesystem;

// A stand-in game: writes its arguments one a line to `out`, ends with status 7.
struct StandIn {
  std::string path, out;
  explicit StandIn(const std::string& name, const std::string& dir = "") {
    path = dir.empty() ? temp_path(name) : dir + "/" + name;
    out = temp_path(name + ".args");
    fs::remove(out);
    write_text_file(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + "'\nexit 7\n");
    fs::permissions(path, fs::perms::owner_all);
  }
  bool started() const { return fs::exists(out); }
  std::vector<std::string> args() const {
    std::vector<std::string> lines;
    std::istringstream in(read_text_file(out));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

std::string key_script(const std::string& name, const std::string& text) {
  std::string path = temp_path(name);
  write_text_file(path, text);
  return path;
}

bool text_shown(const std::vector<std::uint8_t>& screen, const char* text, int row, int column) {
  TestMachine ref;
  print_at(ref, text, std::uint8_t(row), std::uint8_t(column));
  for (int y = row * 8; y < row * 8 + 8; ++y)
    for (int x = column * 8; x < (column + int(std::strlen(text))) * 8; x += 4)
      if (screen.at(screen_offset(x, y)) != ref.screen()[screen_offset(x, y)]) return false;
  return true;
}
bool any_credit_shown(const std::vector<std::uint8_t>& screen) {
  return text_shown(screen, TITLE_AUTHOR_CREDIT, 18, 20) ||
         text_shown(screen, TITLE_CONVERSION_CREDIT, 21, 5) ||
         text_shown(screen, TITLE_THIRD_CREDIT, 23, 12);
}
// Pixels of colour 2: only the serpents' bodies have it.
int serpent_pixels(const std::vector<std::uint8_t>& screen) {
  int n = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) n += screen_pixel(screen, x, y) == 2;
  return n;
}

TEST(TitleRun, WithoutKeysShowsEmblemLinesFrogAndThenTheWrittenName) {
  const std::string dump = temp_path("title-all.bin");
  ASSERT_EQ(run_program_file(TITLE, "--headless --seed 5 --stop-after 40 --dump-screen " + dump),
            0);
  const auto screen = read_file(dump);
  ASSERT_EQ(screen.size(), 16384u);

  // The emblem: the half at byte 27, its mirror image at byte 39.
  TestMachine ref;
  EmblemRecord half = EMBLEM_HALF;
  blit_copy(ref, half.data(), 27);
  mirror_emblem(half);
  blit_copy(ref, half.data(), 39);
  for (int y = 0; y < 41; ++y)
    for (int b = 27; b < 51; ++b)
      ASSERT_EQ(screen[screen_offset(b * 4, y)], ref.screen()[screen_offset(b * 4, y)]);

  EXPECT_TRUE(text_shown(screen, "Mirelantic Software Presents", 6, 5));
  EXPECT_TRUE(text_shown(screen, TITLE_AUTHOR_CREDIT, 18, 20));
  EXPECT_TRUE(text_shown(screen, TITLE_CONVERSION_CREDIT, 21, 5));
  EXPECT_TRUE(text_shown(screen, TITLE_THIRD_CREDIT, 23, 12));

  // The frog sits at the end of its route, facing down.
  for (int r = 0; r < 12; ++r)
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(screen[screen_offset((59 + b) * 4, 68 + r)], FROG_SET_A[1][2 + 4 * r + b])
          << r << "," << b;

  // Every serpent is out and grown in its part of the name.
  const int starts_x[] = {4, 20, 84, 140, 204, 272};
  for (int i = 0; i < TITLE_SERPENTS; ++i) {
    int near = 0;
    for (int y = 56; y < 144; ++y)
      for (int x = std::max(0, starts_x[i] - 24); x < std::min(320, starts_x[i] + 24); ++x)
        near += screen_pixel(screen, x, y) == 2;
    EXPECT_GT(near, 100) << "serpent " << i;
  }
  EXPECT_GT(serpent_pixels(screen), 2000);
}

TEST(TitleRun, AKeyDuringTheFrogsWalkStartsTheGameAtOnce) {
  StandIn game("walk-game");
  const std::string dump = temp_path("title-walk.bin");
  const std::string keys = key_script("walk.keys", "2 x\n");
  ASSERT_EQ(run_program_file(TITLE, "--headless --seed 5 --stop-after 30 --keys " + keys +
                                        " --game " + game.path + " --dump-screen " + dump),
            7);
  ASSERT_TRUE(game.started());
  const auto args = game.args();
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], "--headless");
  EXPECT_EQ(args[1], "--stop-after");
  // What was left of 30 seconds when the step that saw the key was done.
  const double left = std::atof(args[2].c_str());
  EXPECT_LE(left, 28.0);
  EXPECT_GT(left, 27.9);

  const auto screen = read_file(dump);
  EXPECT_TRUE(text_shown(screen, TITLE_PRESENTER, 6, 5));
  EXPECT_FALSE(any_credit_shown(screen));
  EXPECT_EQ(serpent_pixels(screen), 0);
}

TEST(TitleRun, AKeyTypedBeforeTheTitleStartsIsThrownAway) {
  StandIn game("early-game");
  const std::string dump = temp_path("title-early.bin");
  const std::string keys = key_script("early.keys", "0 x\n");
  ASSERT_EQ(run_program_file(TITLE, "--headless --seed 5 --stop-after 30 --keys " + keys +
                                        " --game " + game.path + " --dump-screen " + dump),
            0);
  EXPECT_FALSE(game.started());
  const auto screen = read_file(dump);
  EXPECT_TRUE(text_shown(screen, TITLE_CONVERSION_CREDIT, 21, 5));
  EXPECT_GT(serpent_pixels(screen), 0);
}

TEST(TitleRun, TheGameGetsTheWindowSoundAndFontOptionsAndNothingElse) {
  const std::string font = find_console_font();
  ASSERT_FALSE(font.empty());
  const std::string keys = key_script("options.keys", "2 x\n");
  const std::string outputs = " --dump-screen " + temp_path("o.bin") + " --screenshot " +
                              temp_path("o.png") + " --wav " + temp_path("o.wav") + " --record " +
                              temp_path("o.keys");
  struct Case {
    std::string options;
    std::vector<std::string> passed;  // before the final "--stop-after S"
    std::string stop;                 // S, or empty to check only that it is near 28
  };
  const Case cases[] = {
      {"--headless --seed 9 --stop-after 30" + outputs, {"--headless"}, ""},
      // A run that ends by its key script gives the game no time of its own.
      {"--headless", {"--headless"}, "0.000000000"},
      {"--headless --stop-after 30 --seed 9 --speed 2 --scale 3 --fullscreen --no-aspect "
       "--strict-keys --mute "
       "--volume 40 --font " +
           font + outputs,
       {"--headless", "--speed", "2", "--scale", "3", "--fullscreen", "--no-aspect",
        "--strict-keys", "--mute", "--volume", "40", "--font", font},
       ""},
  };
  for (const Case& c : cases) {
    StandIn game("options-game");
    ASSERT_EQ(run_program_file(TITLE, c.options + " --keys " + keys + " --game " + game.path), 7)
        << c.options;
    auto args = game.args();
    ASSERT_GE(args.size(), 2u) << c.options;
    const std::string stop = args.back();
    args.pop_back();
    EXPECT_EQ(args.back(), "--stop-after");
    args.pop_back();
    EXPECT_EQ(args, c.passed) << c.options;
    if (!c.stop.empty())
      EXPECT_EQ(stop, c.stop);
    else
      EXPECT_NEAR(std::atof(stop.c_str()), 28.0, 0.1) << c.options;
  }
}

TEST(TitleRun, StartsTheGameThatLiesBesideIt) {
  const std::string dir = temp_path("beside");
  fs::create_directories(dir);
  fs::copy_file(TITLE, dir + "/title", fs::copy_options::overwrite_existing);
  StandIn game("game", dir);
  const std::string keys = key_script("beside.keys", "2 x\n");
  // Started from elsewhere, so that nothing is found through the working directory.
  ASSERT_EQ(run_command("cd / && '" + dir + "/title' --headless --seed 5 --keys " + keys +
                        " 2>/dev/null"),
            7);
  EXPECT_EQ(game.args(), (std::vector<std::string>{"--headless", "--stop-after", "0.000000000"}));
}

TEST(TitleRun, AGameThatCannotBeStartedEndsTheTitleWithItsErrorNumber) {
  const std::string missing = temp_path("no-such-dir") + "/game";
  const std::string dump = temp_path("title-missing.bin");
  const std::string keys = key_script("missing.keys", "2 x\n");
  std::string err;
  EXPECT_EQ(run_program_file(TITLE,
                             "--headless --seed 5 --keys " + keys + " --game " + missing +
                                 " --dump-screen " + dump,
                             &err),
            2);
  EXPECT_EQ(err, "title: cannot start " + missing + ": No such file or directory\n");
  // The title drew nothing more after the key: no credits, no serpents, no message.
  const auto screen = read_file(dump);
  EXPECT_FALSE(any_credit_shown(screen));
  EXPECT_EQ(serpent_pixels(screen), 0);
}

// The title's own outputs are opened before it shows anything, and a write that fails keeps
// the game from starting: the run that lost data ends with the error.
TEST(TitleRun, OutputsThatCannotBeWrittenEndTheTitleBeforeTheGame) {
  StandIn game("unwritten-game");
  const std::string keys = key_script("unwritten.keys", "2 x\n");
  struct Case {
    std::string output, error;
  };
  const Case cases[] = {
      {"--dump-screen /nonexistent/d.bin",
       "title: cannot write /nonexistent/d.bin: No such file or directory\n"},
      {"--screenshot /dev/full", "title: cannot write /dev/full: No space left on device\n"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(
        run_program_file(
            TITLE, "--headless --seed 5 --keys " + keys + " --game " + game.path + " " + c.output,
            &err),
        1)
        << c.output;
    EXPECT_EQ(err, c.error);
    EXPECT_FALSE(game.started()) << c.output;
  }
}

TEST(TitleRun, ItsOwnFolderComesFromItsExecutableOrFromAPathNeverFromTheCurrentOne) {
  const std::string cwd = fs::current_path().string();
  struct Case {
    const char* argv0;
    const char* self_link;
    std::string dir;
  };
  const Case cases[] = {
      {"title", "/proc/self/exe", fs::read_symlink("/proc/self/exe").parent_path().string()},
      {"/opt/coil/lib/title", "/nonexistent/exe", "/opt/coil/lib"},
      {"bin/../lib/title", "/nonexistent/exe", cwd + "/lib"},
      {"./title", "/nonexistent/exe", cwd},
      {"title", "/nonexistent/exe", ""},  // found through PATH: nobody can tell where
      {nullptr, "/nonexistent/exe", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(own_directory(c.argv0, c.self_link), c.dir) << (c.argv0 ? c.argv0 : "(none)");
}

}  // namespace
