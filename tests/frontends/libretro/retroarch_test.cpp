// SPDX-License-Identifier: MIT
// The core in RetroArch itself, under a bare X server: it starts, plays frames and shows the
// game, the same picture as the headless game at that frame, with rewind and run-ahead
// switched on as well as off.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "gtest/gtest.h"
#include "support/png.h"
#include "support/test_support.h"

namespace {

const std::string CORE = COIL_LIBRETRO_CORE;
const std::string GAME = COIL_GAME_EXE;
const std::string CONFIG = COIL_TEST_DATA "/frontends/libretro/retroarch";
const std::string PLAYED = COIL_TEST_DATA "/golden/played.keys";
const std::string BUILD = COIL_BUILD_DIR;
// A sanitized core loads only into a process whose first library is the sanitizer's runtime;
// RetroArch's own leaks at its exit are not the core's.
#ifdef COIL_ASAN_RUNTIME
const std::string SANITIZED =
    "env LD_PRELOAD='" COIL_ASAN_RUNTIME "' ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 ";
#else
const std::string SANITIZED;
#endif

bool have(const char* tool) {
  return run_command(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0;
}

// Plays `frames` frames of `content` (none if empty) in RetroArch with its configuration plus
// `extra`, in a folder of its own (HOME too), and returns its screenshot at the end.
Png play_in_retroarch(const std::string& name, const std::string& content, int frames,
                      const std::string& extra = "", std::string* log = nullptr) {
  const std::string dir = temp_path(name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/home");
  std::filesystem::create_directories(dir + "/run");
  std::filesystem::permissions(dir + "/run", std::filesystem::perms::owner_all);
  const std::string shot = dir + "/shot.png";
  // RetroArch takes what a core can do (states, run-ahead) from its info file, which it finds
  // for cores in its cores folder: this build's.
  write_text_file(dir + "/build.cfg", "libretro_directory = \"" + BUILD + "\"\n" +
                                          "libretro_info_path = \"" + BUILD + "\"\n" +
                                          "core_info_cache_enable = \"false\"\n");
  std::string config =
      " --config " + CONFIG + "/retroarch.cfg --appendconfig '" + dir + "/build.cfg";
  if (!extra.empty()) config += "|" + CONFIG + "/" + extra;
  config += "'";
  const std::string command =
      "cd '" + dir + "' && HOME='" + dir + "/home' XDG_CONFIG_HOME='" + dir +
      "/home/.config' XDG_RUNTIME_DIR='" + dir + "/run' " + CONFIG + "/run-retroarch " + SANITIZED +
      "retroarch --verbose" + config + " -L '" + CORE + "' " + content +
      " --max-frames=" + std::to_string(frames) + " --max-frames-ss --max-frames-ss-path='" + shot +
      "' >'" + dir + "/log' 2>&1";
  EXPECT_EQ(run_command(command), 0) << read_text_file(dir + "/log");
  if (log) *log = read_text_file(dir + "/log");
  return read_png(shot);
}

// The headless game's screen at `seconds` of the golden game's keys.
Png headless_at(const std::string& seconds) {
  const std::string shot = temp_path("retroarch-headless.png");
  EXPECT_EQ(run_program_file(GAME, "--headless --keys " + PLAYED + " --stop-after " + seconds +
                                       " --screenshot " + shot),
            0);
  return read_png(shot);
}

class RetroArch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"retroarch", "Xvfb", "dbus-run-session", "timeout"})
      if (!have(tool)) GTEST_SKIP() << "no " << tool;
  }
};

}  // namespace

// Without content the game starts from the real clock, so the serpents may be elsewhere; the
// maze, the status line and the colours are the headless game's.
TEST_F(RetroArch, StartsTheGameWithoutContent) {
  const Png shot = play_in_retroarch("retroarch-plain", "", 300);
  const Png headless = headless_at("5");
  ASSERT_EQ(shot.w, 320);
  ASSERT_EQ(shot.h, 200);
  ASSERT_EQ(headless.w, 320);
  std::map<std::uint32_t, int> colours;
  int differ = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      ++colours[shot.at(x, y)];
      if (shot.at(x, y) != headless.at(x, y)) {
        ++differ;
        EXPECT_GE(y, 8) << "the status line differs at " << x;
      }
    }
  EXPECT_LT(differ, 320 * 200 / 50) << "more than the serpents differ";
  for (const auto& [colour, count] : colours) {
    bool in_headless = false;
    for (std::size_t i = 0; i < headless.rgb.size() && !in_headless; i += 3)
      in_headless = headless.at(int(i / 3 % 320), int(i / 3 / 320)) == colour;
    EXPECT_TRUE(in_headless) << std::hex << colour;
  }
}

// With the golden game's keys as content, frame k is the headless game's at k/60 s, pixel for
// pixel. With rewind and run-ahead on, RetroArch keeps a state every frame, and shows each
// frame one frame ahead: the 300th shows the game at 301/60 s.
TEST_F(RetroArch, ReplaysContentAsTheHeadlessGame) {
  const Png plain = play_in_retroarch("retroarch-played", PLAYED, 300);
  EXPECT_TRUE(plain.rgb == headless_at("5").rgb);
  std::string log;
  const Png ahead = play_in_retroarch("retroarch-ahead", PLAYED, 300, "going_back.cfg", &log);
  EXPECT_TRUE(ahead.rgb == headless_at("5.0166666667").rgb);
  EXPECT_NE(log.find("Initializing rewind buffer"), std::string::npos) << log;
  for (const char* refused : {"Rewinding will be disabled", "Run-Ahead has been disabled"})
    EXPECT_EQ(log.find(refused), std::string::npos) << refused;
}
