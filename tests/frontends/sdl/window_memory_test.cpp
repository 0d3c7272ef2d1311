// SPDX-License-Identifier: MIT
// The window remembered from one start to the next.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/sdl/sdl_test_support.h"
#include "frontends/sdl/window_memory.h"
#include "run/window_state.h"
#include "support/test_support.h"

namespace {

const std::vector<PixelRect> ONE_DISPLAY = {{0, 0, 1920, 1050}};
const std::vector<PixelRect> TWO_DISPLAYS = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1000}};
constexpr WindowSize FALLBACK{960, 720};

WindowPlace place(int w, int h, std::optional<int> x, std::optional<int> y, bool full = false) {
  WindowPlace p;
  p.w = w;
  p.h = h;
  p.x = x;
  p.y = y;
  p.fullscreen = full;
  return p;
}

TEST(WindowState, TheFileComesBackAsWrittenAndNonsenseIsNothing) {
  for (const WindowPlace& p : {place(800, 600, 10, -20, true), place(640, 480, {}, {})}) {
    auto back = parse_window_place(format_window_place(p));
    ASSERT_TRUE(back) << format_window_place(p);
    EXPECT_EQ(*back, p);
  }
  EXPECT_EQ(format_window_place(place(800, 600, 10, 20)),
            "coilrunner-window 1\nsize 800 600\nplace 10 20\nfullscreen 0\n");
  for (const char* text :
       {"", "size 800 600\n", "coilrunner-window 2\nsize 800 600\n", "coilrunner-window 1\n",
        "coilrunner-window 1\nsize 0 600\n", "coilrunner-window 1\nsize 800\n",
        "coilrunner-window 1\nsize 800 600 1\n", "coilrunner-window 1\nsize 99999999 600\n",
        "coilrunner-window 1\nsize 800 600\nfullscreen 2\n",
        "coilrunner-window 1\nsize 800 600\nplace 1x 2\n",
        "coilrunner-window 1\nsize 800 600\nzoom 2\n"})
    EXPECT_FALSE(parse_window_place(text)) << text;
}

TEST(WindowState, TheOptionsComeFirstThenTheRememberedWindowThenTheDefault) {
  Options plain, scaled, full;
  scaled.scale = 2;
  full.fullscreen = true;
  const WindowPlace remembered = place(800, 600, 100, 50, true);
  struct Case {
    const char* what;
    const Options& o;
    std::optional<WindowPlace> remembered;
    std::vector<PixelRect> displays;
    WindowPlace expected;
  };
  const Case cases[] = {
      {"nothing remembered", plain, std::nullopt, ONE_DISPLAY, place(960, 720, {}, {})},
      {"nothing remembered, fullscreen asked", full, std::nullopt, ONE_DISPLAY,
       place(960, 720, {}, {}, true)},
      {"remembered", plain, remembered, ONE_DISPLAY, remembered},
      {"a scale asked for wins over size and fullscreen", scaled, remembered, ONE_DISPLAY,
       place(960, 720, 100, 50, false)},
      {"fullscreen asked", full, place(800, 600, 100, 50), ONE_DISPLAY,
       place(800, 600, 100, 50, true)},
      {"on the second display", plain, place(800, 600, 2000, 100), TWO_DISPLAYS,
       place(800, 600, 2000, 100)},
      {"the display is gone", plain, place(800, 600, 2000, 100), ONE_DISPLAY,
       place(800, 600, {}, {})},
      {"larger than the display", plain, place(3000, 2000, 0, 0), ONE_DISPLAY,
       place(1920, 1050, 0, 0)},
      {"half off the display's edge", plain, place(800, 600, 1500, 700), ONE_DISPLAY,
       place(800, 600, 1120, 450)},
      {"smaller than the picture", plain, place(10, 10, 5, 5), ONE_DISPLAY, place(320, 240, 5, 5)},
      {"no displays known", plain, place(800, 600, 5, 5), {}, place(800, 600, {}, {})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window_to_open(c.o, c.remembered, FALLBACK, c.displays), c.expected) << c.what;
}

TEST(WindowState, AWindowEndingFullscreenKeepsItsWindowedSize) {
  WindowPlace m = place(960, 720, {}, {});
  note_window(m, 30, 40, 800, 600, false);
  note_window(m, 0, 0, 1920, 1080, true);
  EXPECT_EQ(m, place(800, 600, 30, 40, true));
  note_window(m, 30, 40, 800, 600, false);
  EXPECT_EQ(m, place(800, 600, 30, 40, false));
}

TEST_F(WindowTest, AResizedWindowOpensAtThatSizeNextTime) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  WindowMemory memory{temp_path("state/window")};
  Options o;
  o.scale = 1;
  WindowPlace p = window_to_open(o, memory);
  EXPECT_EQ(p, place(320, 240, {}, {}));
  SDL_Window* w = create_window("Coilrunner", p, SDL_WINDOW_RESIZABLE);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  follow_window(memory, w);
  SDL_SetWindowSize(w, 800, 600);
  SDL_SetWindowPosition(w, 20, 30);
  follow_window(memory, w);
  save_window_memory(memory, w, "game");
  SDL_DestroyWindow(w);

  WindowMemory next{memory.path};
  p = window_to_open(Options{}, next);
  EXPECT_EQ(p.w, 800);
  EXPECT_EQ(p.h, 600);
  EXPECT_FALSE(p.fullscreen);
  w = create_window("Coilrunner", p, 0);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  EXPECT_EQ(ww, 800);
  EXPECT_EQ(wh, 600);
  SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
