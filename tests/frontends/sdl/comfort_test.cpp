// SPDX-License-Identifier: MIT
// The player's comforts in the window: screenshots, the mute key, pausing while the window is
// in the background, and the help text.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/pc/display.h"
#include "frontends/sdl/screenshot.h"
#include "frontends/sdl/sdl_test_support.h"
#include "run/options.h"
#include "support/png.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t MS = 1'000'000;

// A screen with a pixel of each colour in known places: the corners and (1, 1).
std::array<std::uint8_t, SCREEN_BYTES> marked_screen() {
  std::array<std::uint8_t, SCREEN_BYTES> screen{};
  screen[0] = 0x40;                   // (0, 0) colour 1
  screen[0x2000] = 0x20;              // (1, 1) colour 2
  screen[0x2000 + 99 * 80 + 79] = 3;  // (319, 199) colour 3
  return screen;
}

std::tm moment() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 22;
  t.tm_hour = 14;
  t.tm_min = 30;
  t.tm_sec = 5;
  return t;
}

std::vector<std::string> screenshots_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("coilrunner-", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// coilrunner-YYYYMMDD-HHMMSS.png, or the same with -2.
bool is_screenshot_name(const std::string& name) {
  const std::string pattern = "coilrunner-########-######";
  if (name.size() < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    bool digit = name[i] >= '0' && name[i] <= '9';
    if (pattern[i] == '#' ? !digit : name[i] != pattern[i]) return false;
  }
  std::string rest = name.substr(pattern.size());
  return rest == ".png" || rest == "-2.png";
}

// Runs the test body inside a fresh directory, as the window writes into the current one.
struct InDirectory {
  explicit InDirectory(const std::string& dir) : old(fs::current_path()) {
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  ~InDirectory() { fs::current_path(old); }
  fs::path old;
};

TEST(Screenshot, EachPixelBecomesABlockOfTheMonitorsShape) {
  const auto screen = marked_screen();
  const auto& cga = PALETTE_RGB[1];
  struct Case {
    bool aspect;
    int w, h, block_h;
  } cases[] = {{true, 1600, 1200, 6}, {false, 1600, 1000, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect ? "4:3" : "square");
    ShotPicture shot = enlarged_screen(screen, 1, c.aspect);
    ASSERT_EQ(shot.w, c.w);
    ASSERT_EQ(shot.h, c.h);
    ASSERT_EQ(shot.pixels.size(), std::size_t(c.w) * std::size_t(c.h));
    auto at = [&](int x, int y) {
      return shot.pixels[std::size_t(y) * std::size_t(c.w) + std::size_t(x)];
    };
    // Every output pixel shows the screen pixel whose block it lies in.
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        std::uint32_t want = cga[std::size_t(pixel_at(screen, x / 5, y / c.block_h))];
        if (at(x, y) != want) {
          ADD_FAILURE() << "pixel " << x << "," << y;
          return;
        }
      }
    }
    // The blocks' edges, and the colours in use.
    EXPECT_EQ(at(4, c.block_h - 1), 0x00AAAAu);
    EXPECT_EQ(at(5, 0), 0u);
    EXPECT_EQ(at(0, c.block_h), 0u);
    EXPECT_EQ(at(5, c.block_h), 0xAA00AAu);
    EXPECT_EQ(at(9, 2 * c.block_h - 1), 0xAA00AAu);
    EXPECT_EQ(at(c.w - 5, c.h - c.block_h), 0xAAAAAAu);
    EXPECT_EQ(at(c.w - 6, c.h - 1), 0u);
  }
}

TEST(Screenshot, TimestampedNamesThatNeverOverwrite) {
  EXPECT_EQ(screenshot_name(moment(), 1), "coilrunner-20261222-143005.png");
  EXPECT_EQ(screenshot_name(moment(), 3), "coilrunner-20261222-143005-3.png");

  const std::string dir = temp_path("shots");
  fs::create_directories(dir);
  write_text_file(dir + "/coilrunner-20261222-143005-2.png", "keep");
  const auto screen = marked_screen();
  std::vector<std::string> written;
  for (int i = 0; i < 3; ++i) {
    std::string path, error;
    ASSERT_TRUE(save_screenshot(dir, moment(), screen, 0, true, png_picture, path, error)) << error;
    written.push_back(fs::path(path).filename().string());
  }
  EXPECT_EQ(written, (std::vector<std::string>{"coilrunner-20261222-143005.png",
                                               "coilrunner-20261222-143005-3.png",
                                               "coilrunner-20261222-143005-4.png"}));
  EXPECT_EQ(read_text_file(dir + "/coilrunner-20261222-143005-2.png"), "keep");

  Png png = read_png(dir + "/" + written[0]);
  ASSERT_EQ(png.w, 1600);
  ASSERT_EQ(png.h, 1200);
  EXPECT_EQ(png.at(0, 0), 0x00AA00u);  // palette 0 this time
  EXPECT_EQ(png.at(5, 6), 0xAA0000u);
  EXPECT_EQ(png.at(1599, 1199), 0xAA5500u);
}

TEST(Screenshot, AFailureSaysWhyAndLeavesNothing) {
  const std::string missing = temp_path("no/such/dir");
  std::string path, error;
  EXPECT_FALSE(
      save_screenshot(missing, moment(), marked_screen(), 0, true, png_picture, path, error));
  EXPECT_NE(error.find(missing + "/coilrunner-20261222-143005.png: No such file or directory"),
            std::string::npos)
      << error;
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(WindowTest, F12SavesTheScreenAsShownOncePerPress) {
  struct Case {
    bool aspect;
    int h;
  } cases[] = {{true, 1200}, {false, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect ? "4:3" : "square");
    const std::string dir = temp_path(c.aspect ? "f12-aspect" : "f12-square/made/here");
    WindowConfig o = fast_config();
    o.aspect = c.aspect;
    o.screenshot_folder = dir;  // made when missing
    o.program = "game";
    TestWindow w(o);
    w.vram(0) = 0x40;
    w.set_palette(1);
    testing::internal::CaptureStderr();
    push_events({key_down(SDLK_F12, SDL_SCANCODE_F12),
                 key_down(SDLK_F12, SDL_SCANCODE_F12, 0, true),
                 key_down(SDLK_F12, SDL_SCANCODE_F12)});
    for (int i = 0; i < 20; ++i) w.charge(100 * MS);  // past a sync point
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(w.key_waiting());

    std::vector<std::string> shots = screenshots_in(dir);
    ASSERT_EQ(shots.size(), 2u);
    for (const std::string& name : shots) {
      EXPECT_TRUE(is_screenshot_name(name)) << name;
      EXPECT_NE(err.find("game: screenshot saved as " + dir + "/" + name + "\n"), std::string::npos)
          << err;
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
    const std::string message = w.message();  // the last one saved
    EXPECT_TRUE(message == "Saved " + shots[0] || message == "Saved " + shots[1]) << message;
    Png png = read_png(dir + "/" + shots[0]);
    EXPECT_EQ(png.w, 1600);
    EXPECT_EQ(png.h, c.h);
    EXPECT_EQ(png.at(4, 4), 0x00AAAAu);
    EXPECT_EQ(png.at(5, 4), 0u);
  }
}

TEST_F(WindowTest, F12WhereNothingCanBeWrittenSaysSoOnOneLine) {
  std::ofstream(temp_path("f12-file")) << "in the way\n";
  struct Case {
    const char* name;
    std::string dir;    // --screenshot-dir
    std::string cwd;    // the current directory, removed once entered; "" to stay
    std::string error;  // what the line ends with
  } cases[] = {
      // A file is in the way: the folder cannot be made.
      {"no folder", temp_path("f12-file/pictures"), "", "f12-file/pictures: Not a directory\n"},
      // The folder is gone from under the window: not even root can make a file in it.
      {"no file", ".", temp_path("f12-gone"), ".png: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<InDirectory> in;
    if (!c.cwd.empty()) {
      in.emplace(c.cwd);
      fs::remove(c.cwd);
    }
    WindowConfig o = fast_config();
    o.screenshot_folder = c.dir;
    o.program = "title";
    TestWindow w(o);
    testing::internal::CaptureStderr();
    push_events({key_down(SDLK_F12, SDL_SCANCODE_F12)});
    for (int i = 0; i < 20; ++i) w.charge(100 * MS);  // past a sync point
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("title: cannot save a screenshot: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(w.message(), "Screenshot not saved");
    EXPECT_FALSE(w.key_waiting());
  }
}

// What SDL's disk audio driver wrote: everything the device played.
std::vector<float> device_output(const std::string& path) {
  std::vector<std::uint8_t> bytes = read_file(path);
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

TEST_F(WindowTest, CtrlMSilencesTheDeviceAndBringsTheSoundBack) {
  struct Case {
    const char* name;
    bool start_muted;
    bool audible;  // after one Ctrl+M
  } cases[] = {{"playing, then off", false, false}, {"started with --mute, then on", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string played = temp_path(std::string(c.start_muted ? "on" : "off") + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    WindowConfig o = fast_config();
    o.speed = 1;  // the device plays in real time
    o.mute = c.start_muted;
    {
      TestWindow w(o);
      push_events({key_down(SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL)});
      for (int i = 0; i < 10; ++i) w.charge(2 * MS);  // past a sync point
      ASSERT_EQ(w.sound_audible(), c.audible);
      w.tone(1193, 60);  // 1 kHz for 27 ms
      for (int i = 0; i < 100; ++i) w.charge(2 * MS);
      EXPECT_FALSE(w.key_waiting());
    }
    std::vector<float> device = device_output(played);
    std::size_t sounding =
        std::size_t(std::count_if(device.begin(), device.end(), [](float x) { return x != 0.0f; }));
    if (c.audible)
      EXPECT_GT(sounding, 48u * 20);
    else
      EXPECT_EQ(sounding, 0u);
  }
}

TEST_F(WindowTest, InTheBackgroundTheClockStandsStill) {
  // The program waits for a key while the window is away for 400 ms; the key comes as the
  // window returns.
  constexpr auto AWAY = std::chrono::milliseconds(400);
  struct Case {
    const char* name;
    bool option;
    SDL_WindowEventID away, back;
  } cases[] = {
      {"focus lost", true, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
      {"minimised", true, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
      {"without the option time runs on", false, SDL_WINDOWEVENT_FOCUS_LOST,
       SDL_WINDOWEVENT_FOCUS_GAINED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowConfig o = fast_config();
    o.speed = 1;
    o.pause_when_inactive = c.option;
    o.stop_after_ns = 60'000 * MS;  // ends the test instead of hanging it
    JumpingClock clock;
    TestWindow w(o, {}, clock);
    push_events({window_event(c.away)});
    clock.send_later(AWAY, {window_event(c.back), text_input("x")});
    EXPECT_EQ(w.read_key(), 'x');
    if (c.option)
      EXPECT_LT(w.now_ns(), 20 * MS);
    else
      EXPECT_GE(w.now_ns(), 400 * MS);
  }
}

TEST_F(WindowTest, BackInFrontThePaceGoesOnWithoutRacing) {
  // Away for 200 ms in the middle of work; afterwards 150 ms of emulated time must still take
  // 150 ms.
  WindowConfig o = fast_config();
  o.speed = 1;
  o.pause_when_inactive = true;
  JumpingClock clock;
  TestWindow w(o, {}, clock);
  push_events({window_event(SDL_WINDOWEVENT_FOCUS_LOST)});
  clock.send_later(std::chrono::milliseconds(200), {window_event(SDL_WINDOWEVENT_FOCUS_GAINED)});
  while (w.now_ns() < 20 * MS) w.charge(MS);  // a sync point: held there until the window is back
  const HostTime back = clock.now();
  const std::uint64_t resumed_at = w.now_ns();
  while (w.now_ns() < resumed_at + 150 * MS) w.charge(MS);
  // Up to a frame of emulated time may still wait for the next sync point.
  EXPECT_GE(clock.now() - back, std::chrono::milliseconds(150 - 17));
  EXPECT_LE(clock.now() - back, std::chrono::milliseconds(150 + 17));
}

// The first column of each row of the markdown table under `heading` (up to the next heading).
std::vector<std::string> table_first_column(const std::string& markdown,
                                            const std::string& heading) {
  std::vector<std::string> cells;
  std::istringstream in(markdown);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("#", 0) == 0) {
      if (inside) break;
      inside = line == heading;
      continue;
    }
    if (!inside || line.rfind("|", 0) != 0 || line.rfind("|---", 0) == 0) continue;
    std::size_t end = line.find('|', 1);
    cells.push_back(line.substr(1, end - 1));
  }
  if (!cells.empty()) cells.erase(cells.begin());  // the header row
  return cells;
}

std::vector<std::string> backticked(const std::string& cell) {
  std::vector<std::string> out;
  for (std::size_t open = cell.find('`'); open != std::string::npos;) {
    std::size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) break;
    out.push_back(cell.substr(open + 1, close - open - 1));
    open = cell.find('`', close + 1);
  }
  return out;
}

// The keys a help text lists: in its indented lines, the words before the description (which
// starts with the first lower-case word of three letters or more).
std::set<std::string> keys_listed(const std::string& help) {
  std::set<std::string> keys;
  std::istringstream in(help);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("  ", 0) != 0 || line.rfind("  --", 0) == 0) continue;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word.size() >= 3 &&
          std::all_of(word.begin(), word.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }))
        break;
      if (!word.empty() && word.back() == ',') word.pop_back();
      if (word != "or") keys.insert(word);
    }
  }
  return keys;
}

std::string help_of(const std::string& exe) {
  const std::string out = temp_path("help.txt");
  EXPECT_EQ(run_command("'" + exe + "' --help >'" + out + "'"), 0);
  return read_text_file(out);
}

TEST(Help, ListsEveryDocumentedOptionAndKey) {
  const std::string options_md = read_text_file(std::string(COIL_SOURCE_DIR) + "/docs/options.md");
  const std::string readme = read_text_file(std::string(COIL_SOURCE_DIR) + "/README.md");
  struct Program {
    std::string name, exe;
  };
  std::vector<Program> programs = {{"game", COIL_GAME_EXE}};
  if (std::string(COIL_TITLE_EXE).size() && fs::exists(COIL_TITLE_EXE))
    programs.push_back({"title", COIL_TITLE_EXE});

  std::vector<std::string> rows = table_first_column(options_md, "# Command line");
  ASSERT_GT(rows.size(), 15u);
  std::vector<std::string> keys = table_first_column(readme, "## Keys");
  ASSERT_FALSE(keys.empty()) << "README.md has no \"## Keys\" table";

  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    const std::string help = help_of(p.exe);
    // Options: each row's, except those of the other program only.
    std::istringstream md(options_md);
    std::string line;
    while (std::getline(md, line)) {
      if (line.rfind("| `--", 0) != 0) continue;
      std::string meaning = line.substr(line.find('|', 1));
      std::string other = p.name == "game" ? "title only" : "game only";
      if (meaning.find("| " + other) == 0) continue;
      for (const std::string& option : backticked(line.substr(0, line.find('|', 1)))) {
        std::string name = option.substr(0, option.find(' '));
        // "  --name ARG" or, after its short form, "  -h, --name".
        EXPECT_TRUE(help.find("\n  " + name + " ") != std::string::npos ||
                    help.find(", " + name + " ") != std::string::npos)
            << name;
      }
    }
    // Keys: the game lists them all; the window's own keys are in every program's help.
    const std::set<std::string> listed = keys_listed(help);
    const std::set<std::string> window_keys = {"F11", "Alt+Enter", "F12", "Ctrl+M"};
    for (const std::string& row : keys) {
      for (const std::string& key : backticked(row)) {
        if (p.name == "game" || window_keys.count(key)) {
          EXPECT_TRUE(listed.count(key)) << key;
        }
      }
    }
  }
}

}  // namespace

namespace {

TEST(Options, PauseWhenInactiveIsAWindowOptionPassedOn) {
  constexpr ProgramInfo TITLE = {"title", "", false, true, nullptr};
  const char* argv[] = {"title", "--pause-when-inactive", "--seed", "3"};
  Options o;
  std::string error;
  ASSERT_TRUE(parse_options(4, argv, TITLE, o, error)) << error;
  EXPECT_TRUE(o.pause_when_inactive);
  EXPECT_EQ(passed_on_options(o), std::vector<std::string>{"--pause-when-inactive"});
  EXPECT_FALSE(Options{}.pause_when_inactive);
}

}  // namespace
