// SPDX-License-Identifier: MIT
// The window with its comforts in place: a controller types into the key buffer, messages show
// over the picture and nowhere else, and the window comes back as it was left.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/pc/scaling.h"
#include "frontends/sdl/sdl_test_support.h"
#include "run/font_file.h"
#include "run/user_dirs.h"
#include "run/window_config.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t MS = 1'000'000;

std::vector<std::uint8_t> buffered(Machine& m) {
  std::vector<std::uint8_t> out;
  while (m.key_waiting()) out.push_back(m.read_key());
  return out;
}

TEST_F(WindowTest, AControllerTypesIntoTheKeyBufferUnlessTurnedOff) {
  for (bool off : {false, true}) {
    SCOPED_TRACE(off ? "--no-gamepad" : "gamepad");
    // Without a window in front SDL keeps a controller's presses from the programs.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    WindowConfig o = fast_config();
    o.gamepad = !off;
    TestWindow w(o);
    VirtualPad pad;  // plugged in while playing
    ASSERT_GE(pad.index, 0) << SDL_GetError();
    for (int i = 0; i < 20; ++i) w.charge(100 * MS);  // past a sync point: the pad is taken
    pad.press(SDL_CONTROLLER_BUTTON_A);
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.press(SDL_CONTROLLER_BUTTON_START);
    for (int i = 0; i < 20; ++i) w.charge(100 * MS);
    const std::vector<std::uint8_t> typed = {13, 'a', 27};  // A, up, Start
    EXPECT_EQ(buffered(w), off ? std::vector<std::uint8_t>() : typed);
  }
}

// The window's pixels inside `r`.
std::vector<std::uint32_t> pixels_in(const WindowMachine& w, PixelRect r) {
  int ww = 0, wh = 0;
  std::vector<std::uint32_t> all = w.shown_pixels(ww, wh);
  std::vector<std::uint32_t> out;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) out.push_back(all[std::size_t(y * ww + x)]);
  return out;
}

TEST_F(WindowTest, AMessageShowsOverThePictureOnlyAndGoes) {
  std::string error;
  auto font = load_font(find_console_font(), error);
  ASSERT_TRUE(font) << error;
  JumpingClock clock;
  WindowConfig o = fast_config();
  o.speed = 1;
  o.volume = 55;
  o.scale = 2;
  o.program = "game";
  TestWindow w(o, {}, clock);
  w.set_font(*font);
  for (std::size_t i = 0; i < SCREEN_BYTES; ++i) w.vram(i) = 0xFF;  // all white
  const auto screen = w.screen();
  const PixelRect corner{0, 400, 200, 80};  // where messages show
  for (int i = 0; i < 5; ++i) w.charge(10 * MS);
  const std::vector<std::uint32_t> plain = pixels_in(w, corner);

  struct Case {
    SDL_Event key;
    const char* message;
  } cases[] = {
      {key_down(SDLK_UP, SDL_SCANCODE_UP, KMOD_LCTRL), "Volume 60 %"},
      {key_down(SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_RCTRL), "Volume 50 %"},
      {key_down(SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL), "Sound off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    push_events({c.key});
    for (int i = 0; i < 5; ++i) w.charge(10 * MS);
    EXPECT_EQ(w.message(), c.message);
    EXPECT_NE(pixels_in(w, corner), plain);
    EXPECT_EQ(w.screen(), screen);  // what dumps, screenshots and traces are made of
  }
  EXPECT_TRUE(buffered(w).empty());
  for (int i = 0; i < 300; ++i) w.charge(10 * MS);  // three seconds on
  EXPECT_EQ(w.message(), "");
  EXPECT_EQ(pixels_in(w, corner), plain);
}

TEST_F(WindowTest, TheWindowIsRememberedAtCloseAndOpensSoNextTime) {
  // Through the run's configuration, which reads and writes the window's file.
  const UserDirs dirs = user_dirs();
  const std::string file = window_state_path(dirs);
  fs::remove(file);
  Options o;
  o.speed = 100;
  {
    TestWindow w(window_config(o, dirs, "coilrunner"));
    SDL_Window* sdl = the_window();
    ASSERT_NE(sdl, nullptr);
    SDL_SetWindowSize(sdl, 800, 600);
    SDL_SetWindowPosition(sdl, 20, 30);
    for (int i = 0; i < 20; ++i) w.charge(100 * MS);
  }
  ASSERT_TRUE(fs::exists(file));
  TestWindow next(window_config(o, dirs, "coilrunner"));
  const WindowGeometry p = next.place();
  EXPECT_EQ(p.w, 800);
  EXPECT_EQ(p.h, 600);
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, 30);
  EXPECT_FALSE(p.fullscreen);
}

}  // namespace
