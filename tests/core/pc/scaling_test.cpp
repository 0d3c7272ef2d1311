// SPDX-License-Identifier: MIT
// Where the picture goes in the window and how the scaler enlarges it: pure arithmetic on
// pixel buffers, checked against the plain area average.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/pc/scaling.h"
#include "core/pc/scaling_reference.h"

TEST(ScreenLayout, TheLargestCentredRectangleOfThePicturesShape) {
  struct Case {
    int out_w, out_h;
    bool aspect;
    PixelRect dest;
  } cases[] = {
      {1280, 960, true, {0, 0, 1280, 960}},
      {1920, 1080, true, {240, 0, 1440, 1080}},
      {800, 1000, true, {0, 200, 800, 600}},
      {1000, 700, true, {33, 0, 933, 700}},
      {1920, 1080, false, {96, 0, 1728, 1080}},
      {641, 401, false, {0, 0, 641, 401}},
      {200, 100, true, {33, 0, 133, 100}},
      {1, 1, true, {0, 0, 1, 1}},
      // Minimised: nothing to draw into.
      {0, 0, true, {0, 0, 0, 0}},
      {640, 0, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h) +
                 (c.aspect ? " 4:3" : " 8:5"));
    EXPECT_EQ(picture_rect(c.out_w, c.out_h, c.aspect), c.dest);
  }
}

TEST(ScreenLayout, WindowSizeFromScaleAndDesktop) {
  EXPECT_EQ(window_size(3, true), (WindowSize{960, 720}));
  EXPECT_EQ(window_size(3, false), (WindowSize{960, 600}));
  struct Case {
    int w, h;
    bool aspect;
    int scale;
  } cases[] = {
      {1920, 1050, true, 3},   // 85% of 1050 holds three times 240, not four
      {1920, 1050, false, 4},  // ... and four times 200
      {2560, 1400, true, 4},  {3840, 2100, true, 7},
      {1024, 768, true, 2},   {300, 200, true, 1},  // never below 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(fitting_scale(c.w, c.h, c.aspect), c.scale);
  }
}

namespace {

// Screen memory with something in every row and column: stripes, a diagonal and noise.
ScreenMemory busy_screen(unsigned seed) {
  ScreenMemory screen{};
  for (int i = 0; i < SCREEN_BYTES; ++i) {
    seed = seed * 1103515245u + 12345u;
    screen[std::size_t(i)] = std::uint8_t(i % 7 == 0 ? 0x1B : (seed >> 16) & 0xFF);
  }
  return screen;
}

}  // namespace

TEST(Scaler, EqualsTheAreaAverageAtWholeAndFractionalFactors) {
  const std::vector<std::uint32_t> rgb = decoded(busy_screen(7), 1);
  struct Size {
    int w, h;
  } sizes[] = {{320, 200}, {960, 600},  {640, 480}, {960, 720},
               {933, 700}, {1280, 960}, {401, 251}, {321, 599}};
  for (Size s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    Scaler scaler;
    scaler.resize(s.w, s.h);
    std::vector<std::uint32_t> out(std::size_t(s.w) * std::size_t(s.h), 0xDEADBEEF);
    scaler.scale(rgb.data(), 0, s.w, 0, s.h, out.data(), s.w);
    EXPECT_EQ(out, reference_scale(rgb, s.w, s.h));
  }
}

TEST(Scaler, ThePartShowingChangedPixelsCoversEverythingTheyTouch) {
  // Change one picture block; outside the output span the scaler names, nothing may differ.
  const std::vector<std::uint32_t> before = decoded(busy_screen(1), 0);
  for (auto [w, h] : {std::pair{960, 720}, std::pair{933, 700}, std::pair{1280, 800}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Scaler scaler;
    scaler.resize(w, h);
    std::vector<std::uint32_t> after = before;
    const int x0 = 101, x1 = 117, y0 = 63, y1 = 70;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) after[std::size_t(y) * SCREEN_W + std::size_t(x)] ^= 0xFFFFFF;
    std::vector<std::uint32_t> a = reference_scale(before, w, h), b = reference_scale(after, w, h);
    int c0, c1, r0, r1;
    scaler.out_cols(x0, x1, c0, c1);
    scaler.out_rows(y0, y1, r0, r1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
        if (a[i] != b[i]) {
          ASSERT_TRUE(x >= c0 && x < c1 && y >= r0 && y < r1) << x << "," << y;
        }
      }
  }
}
