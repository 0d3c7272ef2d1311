// SPDX-License-Identifier: MIT
// The window remembered from one start to the next.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/sdl/sdl_test_support.h"
#include "frontends/sdl/window_geometry.h"
#include "frontends/sdl/window_memory.h"
#include "run/window_state.h"

namespace {

// Checks how a window's size, position and fullscreen flag survive from one start to the next. The
// pure tests cover the text form, the choice of what to open and the handling of fullscreen, using
// the display rectangles below in place of real monitors. The tests on the WindowTest fixture open
// a real SDL window: window_to_open picks the geometry, create_window uses it, follow_window takes
// in changes, and save_window_memory hands the result to the save callback.
const std::vector<PixelRect> ONE_DISPLAY = {{0, 0, 1920, 1050}};
// The second display begins where the first ends, so a window at x = 2000 is on it but lies
// outside ONE_DISPLAY.
const std::vector<PixelRect> TWO_DISPLAYS = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1000}};
constexpr WindowSize FALLBACK{960, 720};

// An empty x or y means that no position is known, which differs from position 0.
WindowGeometry place(int w, int h, std::optional<int> x, std::optional<int> y, bool full = false) {
  WindowGeometry p;
  p.w = w;
  p.h = h;
  p.x = x;
  p.y = y;
  p.fullscreen = full;
  return p;
}

TEST(WindowFile, TheFileComesBackAsWrittenAndNonsenseIsNothing) {
  // Between them the two samples cover a negative coordinate, a set fullscreen flag and a missing
  // position.
  for (const WindowGeometry& p : {place(800, 600, 10, -20, true), place(640, 480, {}, {})}) {
    auto back = parse_window_place(format_window_place(p));
    ASSERT_TRUE(back) << format_window_place(p);
    EXPECT_EQ(*back, p);
  }
  // The exact text is pinned as well, because a round trip would still pass if writer and parser
  // changed together.
  EXPECT_EQ(format_window_place(place(800, 600, 10, 20)),
            "coilrunner-window 1\nsize 800 600\nplace 10 20\nfullscreen 0\n");
  // One bad line rejects the whole text, even after a valid header and size: a wrong number of
  // values, a zero or huge width, a flag other than 0 or 1, trailing letters, or an unknown word.
  for (const char* text :
       {"", "size 800 600\n", "coilrunner-window 2\nsize 800 600\n", "coilrunner-window 1\n",
        "coilrunner-window 1\nsize 0 600\n", "coilrunner-window 1\nsize 800\n",
        "coilrunner-window 1\nsize 800 600 1\n", "coilrunner-window 1\nsize 99999999 600\n",
        "coilrunner-window 1\nsize 800 600\nfullscreen 2\n",
        "coilrunner-window 1\nsize 800 600\nplace 1x 2\n",
        "coilrunner-window 1\nsize 800 600\nzoom 2\n"})
    EXPECT_FALSE(parse_window_place(text)) << text;
}

TEST(WindowGeometry, TheOptionsComeFirstThenTheRememberedWindowThenTheDefault) {
  const WindowGeometry remembered = place(800, 600, 100, 50, true);
  struct Case {
    const char* what;
    int scale;
    bool fullscreen;
    std::optional<WindowGeometry> remembered;
    std::vector<PixelRect> displays;
    WindowGeometry expected;
  };
  // For the window half off the edge, x becomes 1920 - 800 = 1120 and y becomes 1050 - 600 = 450,
  // with the size kept. With scale 2 the expected size is FALLBACK itself, not a multiple worked
  // out by the function.
  const Case cases[] = {
      {"nothing remembered", 0, false, std::nullopt, ONE_DISPLAY, place(960, 720, {}, {})},
      {"nothing remembered, fullscreen asked", 0, true, std::nullopt, ONE_DISPLAY,
       place(960, 720, {}, {}, true)},
      {"remembered", 0, false, remembered, ONE_DISPLAY, remembered},
      {"a scale asked for wins over size and fullscreen", 2, false, remembered, ONE_DISPLAY,
       place(960, 720, 100, 50, false)},
      {"fullscreen asked", 0, true, place(800, 600, 100, 50), ONE_DISPLAY,
       place(800, 600, 100, 50, true)},
      {"on the second display", 0, false, place(800, 600, 2000, 100), TWO_DISPLAYS,
       place(800, 600, 2000, 100)},
      {"the display is gone", 0, false, place(800, 600, 2000, 100), ONE_DISPLAY,
       place(800, 600, {}, {})},
      {"larger than the display", 0, false, place(3000, 2000, 0, 0), ONE_DISPLAY,
       place(1920, 1050, 0, 0)},
      {"half off the display's edge", 0, false, place(800, 600, 1500, 700), ONE_DISPLAY,
       place(800, 600, 1120, 450)},
      {"smaller than the picture", 0, false, place(10, 10, 5, 5), ONE_DISPLAY,
       place(320, 240, 5, 5)},
      {"no displays known", 0, false, place(800, 600, 5, 5), {}, place(800, 600, {}, {})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window_to_open(c.scale, c.fullscreen, true, c.remembered, FALLBACK, c.displays),
              c.expected)
        << c.what;
}

TEST(WindowGeometry, AWindowEndingFullscreenKeepsItsWindowedSize) {
  WindowGeometry m = place(960, 720, {}, {});
  note_window(m, 30, 40, 800, 600, false);
  // The fullscreen report carries the display's size; only the flag may change, or 800x600 at
  // 30,40 would be lost.
  note_window(m, 0, 0, 1920, 1080, true);
  EXPECT_EQ(m, place(800, 600, 30, 40, true));
  note_window(m, 30, 40, 800, 600, false);
  EXPECT_EQ(m, place(800, 600, 30, 40, false));
}

TEST_F(WindowTest, AResizedWindowOpensAtThatSizeNextTime) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  std::optional<WindowGeometry> written;
  int writes = 0;
  RememberedWindow memory;
  memory.save = [&](const WindowGeometry& g, std::string&) {
    written = g;
    ++writes;
    return true;
  };
  WindowConfig c;
  c.scale = 1;
  WindowGeometry p = window_to_open(c, memory);
  EXPECT_EQ(p, place(320, 240, {}, {}));
  SDL_Window* w = create_window("Coilrunner", p, SDL_WINDOW_RESIZABLE);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  follow_window(memory, w);
  SDL_SetWindowSize(w, 800, 600);
  SDL_SetWindowPosition(w, 20, 30);
  // Called again after the resize and move, so that the memory has seen 800x600 before it is
  // saved.
  follow_window(memory, w);
  save_window_memory(memory, w, "game");
  save_window_memory(memory, w, "game");  // once only
  SDL_DestroyWindow(w);
  EXPECT_EQ(writes, 1);

  // A fresh memory stands for the next start; only the geometry passed through the config links
  // the two.
  RememberedWindow next;
  WindowConfig again;
  again.remembered = written;
  p = window_to_open(again, next);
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

TEST_F(WindowTest, AWindowThatCannotBeRememberedSaysSoOnOneLine) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  RememberedWindow memory;
  memory.save = [](const WindowGeometry&, std::string& error) {
    error = "disk full";
    return false;
  };
  WindowConfig c;
  c.scale = 1;
  SDL_Window* w = create_window("Coilrunner", window_to_open(c, memory), 0);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  // Capturing starts after the window is created, so the exact comparison sees only what saving
  // prints.
  testing::internal::CaptureStderr();
  save_window_memory(memory, w, "title");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "title: cannot remember the window: disk full\n");
  SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
