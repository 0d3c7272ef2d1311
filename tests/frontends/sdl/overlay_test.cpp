// SPDX-License-Identifier: MIT
// The window's messages over the presented picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/pc/display.h"
#include "core/services/services.h"
#include "frontends/sdl/overlay.h"
#include "run/pictures.h"
#include "support/test_support.h"

namespace {

using std::chrono::milliseconds;
using Clock = Overlay::Clock;

constexpr int W = 960, H = 720;

struct Picture {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(W) * H, 0xFF00AA00u);
  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * W + std::size_t(x)]; }
  int changed() const {
    int n = 0;
    for (std::uint32_t p : pixels) n += p != 0xFF00AA00u;
    return n;
  }
};

TEST(Overlay, AMessageShowsInTheLowerLeftCornerAndFadesAfterTwoSeconds) {
  TestMachine m;
  const Clock::time_point t0 = Clock::now();
  Overlay o;
  EXPECT_FALSE(o.wants_frame(t0));
  Picture nothing;
  EXPECT_EQ(o.draw(nothing.pixels.data(), W, H, W, m.font(), t0), PixelRect{});
  EXPECT_EQ(nothing.changed(), 0);

  o.show(volume_message(60), t0);
  EXPECT_EQ(o.text(), "Volume 60 %");
  const PixelRect r = o.area(W, H);
  // Letters 16 pixels high at 720 rows, 11 of them, in a box with a margin of its own.
  EXPECT_EQ(r, (PixelRect{8, 720 - 8 - 28, 11 * 16 + 12, 28}));

  Picture full;
  EXPECT_TRUE(o.wants_frame(t0));
  EXPECT_EQ(o.draw(full.pixels.data(), W, H, W, m.font(), t0 + milliseconds(100)), r);
  // Only the box changed; the top byte stays, the box darkens, the letters are light.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      if (!in) {
        ASSERT_EQ(full.at(x, y), 0xFF00AA00u) << x << "," << y;
      } else {
        ASSERT_EQ(full.at(x, y) >> 24, 0xFFu);
      }
    }
  int light = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) light += (full.at(x, y) & 0xFF) > 0xC0;
  EXPECT_GT(light, 11 * 4 * 4 * 4);           // a few pixels of every letter, 2 x 2 each
  EXPECT_EQ(full.at(r.x, r.y), 0xFF003C00u);  // the box: the picture at 35 %

  // Fading: fainter after 1.75 s, and at 2 s nothing is drawn but the area is handed over once
  // more, so that the picture under it comes back.
  Picture fading;
  o.draw(fading.pixels.data(), W, H, W, m.font(), t0 + milliseconds(1750));
  EXPECT_GT(fading.at(r.x, r.y) & 0xFF00, full.at(r.x, r.y) & 0xFF00);
  EXPECT_LT(fading.at(r.x, r.y) & 0xFF00, 0xAA00u);
  Picture gone;
  EXPECT_EQ(o.draw(gone.pixels.data(), W, H, W, m.font(), t0 + milliseconds(2000)), r);
  EXPECT_EQ(gone.changed(), 0);
  EXPECT_FALSE(o.wants_frame(t0 + milliseconds(2000)));
  EXPECT_EQ(o.draw(gone.pixels.data(), W, H, W, m.font(), t0 + milliseconds(2100)), PixelRect{});
}

TEST(Overlay, ALongMessageInASmallWindowStaysInside) {
  TestMachine m;
  Overlay o;
  o.show(screenshot_message("/home/p/Pictures/coilrunner/coilrunner-20261222-091821.png"),
         Clock::now());
  EXPECT_EQ(o.text(), "Saved coilrunner-20261222-091821.png");
  // 36 letters do not fit into 200 pixels; a pitch wider than the picture.
  std::vector<std::uint32_t> small(205 * 200, 0);
  PixelRect r = o.draw(small.data(), 200, 200, 205, m.font(), Clock::now());
  EXPECT_EQ(r, (PixelRect{4, 200 - 4 - 14, 192, 14}));
  for (int y = 0; y < 200; ++y)
    for (int x = 196; x < 205; ++x) EXPECT_EQ(small[std::size_t(y) * 205 + x], 0u);
}

TEST(Overlay, ScreenMemoryAndEveryOutputStayAsTheyWere) {
  TestMachine m;
  init_video(m);
  print_at(m, "LEVEL 1", 1, 2);
  const auto screen = m.screen();
  const std::string before = temp_path("overlay-before.png"),
                    after = temp_path("overlay-after.png");
  ASSERT_TRUE(write_screenshot(before, m.screen(), m.palette()));

  // What the window does: decode, scale, and draw the message over the result.
  std::vector<std::uint32_t> shown(SCREEN_W * SCREEN_H);
  decode_screen(m.screen(), m.palette(), shown.data());
  Overlay o;
  o.show(sound_message(false), Clock::now());
  EXPECT_NE(o.draw(shown.data(), SCREEN_W, SCREEN_H, SCREEN_W, m.font(), Clock::now()).w, 0);

  EXPECT_EQ(m.screen(), screen);
  ASSERT_TRUE(write_screenshot(after, m.screen(), m.palette()));
  EXPECT_EQ(read_file(before), read_file(after));
}

TEST(Overlay, CtrlUpAndDownStepTheVolumeByTen) {
  const struct {
    int from, dir, to;
  } steps[] = {{100, 1, 100}, {90, 1, 100}, {45, 1, 50}, {0, 1, 10}, {100, -1, 90},
               {45, -1, 40},  {50, -1, 40}, {5, -1, 0},  {0, -1, 0}};
  for (const auto& s : steps) EXPECT_EQ(step_volume(s.from, s.dir), s.to) << s.from << " " << s.dir;

  SDL_Keysym key{};
  key.sym = SDLK_UP;
  key.mod = KMOD_LCTRL;
  int volume = 70;
  EXPECT_TRUE(volume_key(key, volume));
  EXPECT_EQ(volume, 80);
  key.sym = SDLK_DOWN;
  EXPECT_TRUE(volume_key(key, volume));
  EXPECT_EQ(volume, 70);
  for (Uint16 mod : {Uint16(KMOD_NONE), Uint16(KMOD_LCTRL | KMOD_LALT), Uint16(KMOD_LSHIFT)}) {
    key.mod = mod;
    EXPECT_FALSE(volume_key(key, volume)) << mod;  // the arrow is the game's
  }
  EXPECT_EQ(volume, 70);
  EXPECT_EQ(sound_message(true), "Sound on");
}

}  // namespace
