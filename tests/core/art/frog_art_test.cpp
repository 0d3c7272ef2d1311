// SPDX-License-Identifier: MIT
// The frog's pictures, which the game and the title both show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "core/art/frog_art.h"
#include "core/services/pixel_art.h"

namespace {

TEST(FrogArt, TheRestingFrogFacingUpInSetAKeepsItsBytes) {
  EXPECT_EQ(FROG_SET_A[0][0], 12);
  EXPECT_EQ(FROG_SET_A[0][1], 4);
  EXPECT_TRUE(
      std::equal(FROG_A_UP_BYTES.begin(), FROG_A_UP_BYTES.end(), FROG_SET_A[0].begin() + 2));
}

TEST(FrogArt, RestingFrogsFaceTheirWaysInTheirColours) {
  for (int set = 0; set < 2; ++set) {
    SCOPED_TRACE(std::string("set ") + char('A' + set));
    const auto& frogs = set ? FROG_SET_B : FROG_SET_A;
    for (const auto& f : frogs) {
      ASSERT_EQ(f[0], 12);
      ASSERT_EQ(f[1], 4);
    }
    std::array<int, 4> count{};
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < 16; ++c) {
        // Down is up upside down; right is left mirrored.
        EXPECT_EQ(sprite_pixel(frogs[1].data(), r, c), sprite_pixel(frogs[0].data(), 11 - r, c));
        EXPECT_EQ(sprite_pixel(frogs[3].data(), r, c), sprite_pixel(frogs[2].data(), r, 15 - c));
        for (int d : {0, 2}) ++count[std::size_t(sprite_pixel(frogs[std::size_t(d)].data(), r, c))];
      }
    EXPECT_EQ(count[2], 0);
    EXPECT_GT(count[3], 0);
    EXPECT_GT(count[1], 4 * count[3]);
    // The two sets are drawn differently.
    EXPECT_FALSE(
        std::equal(frogs[2].begin(), frogs[2].end(), (set ? FROG_SET_A : FROG_SET_B)[2].begin()));
  }
}

// Each slide frame is the resting frog moved within its box and cut off at its edge: coming
// in, (count - f) steps back toward the side it comes from; going out, (f + 1) steps on
// toward the side it leaves by. A step is 3 rows upright, 2 pixels sideways.
TEST(FrogArt, SlideFramesShowTheRestingFrogMovedThroughItsBox) {
  struct Way {
    std::uint8_t dir;
    int index;  // in frog_sprites
    int frames;
    int down, right;  // unit movement toward the way the frog goes
  };
  const Way ways[] = {{'a', 0, 3, -3, 0}, {'z', 1, 3, 3, 0}, {'k', 2, 6, 0, -2}, {'l', 3, 6, 0, 2}};
  for (int set = 0; set < 2; ++set)
    for (const Way& w : ways)
      for (bool come_in : {true, false})
        for (int f = 0; f < w.frames; ++f) {
          SCOPED_TRACE(std::string("set ") + char('A' + set) + " dir " + char(w.dir) +
                       (come_in ? " in " : " out ") + std::to_string(f));
          const Sprite resting = (set ? FROG_SET_B : FROG_SET_A)[std::size_t(w.index)].data();
          const Sprite frame =
              come_in ? frog_come_in_frame(set, w.dir, f) : frog_go_out_frame(set, w.dir, f);
          ASSERT_EQ(frame[0], 12);
          ASSERT_EQ(frame[1], 4);
          const int steps = come_in ? -(w.frames - f) : f + 1;
          const int dr = steps * w.down, dc = steps * w.right;
          for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 16; ++c) {
              const int sr = r - dr, sc = c - dc;
              const int want =
                  sr >= 0 && sr < 12 && sc >= 0 && sc < 16 ? sprite_pixel(resting, sr, sc) : 0;
              EXPECT_EQ(sprite_pixel(frame, r, c), want) << "row " << r << " column " << c;
            }
        }
}

TEST(FrogArt, TheFrogGoingUpComesInFromTheBottomNoseFirst) {
  const Sprite resting = FROG_SET_A[0].data();
  const Sprite first = frog_come_in_frame(0, 'a', 0);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 16; ++c)
      EXPECT_EQ(sprite_pixel(first, r, c), r < 9 ? 0 : sprite_pixel(resting, r - 9, c))
          << r << "," << c;
  // Going out upward it leaves by the top: the last frame keeps its hind 3 rows at the top.
  const Sprite last = frog_go_out_frame(0, 'a', 2);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 16; ++c)
      EXPECT_EQ(sprite_pixel(last, r, c), r < 3 ? sprite_pixel(resting, r + 9, c) : 0)
          << r << "," << c;
}

TEST(FrogArt, OutOfRangeRequestsStayInsideTheTables) {
  EXPECT_EQ(frog_come_in_frame(0, 'k', 9), frog_come_in_frame(0, 'k', 5));
  EXPECT_EQ(frog_go_out_frame(1, 'a', -1), frog_go_out_frame(1, 'a', 0));
  EXPECT_EQ(frog_go_out_frame(0, 'z', 3), frog_go_out_frame(0, 'z', 2));
  EXPECT_EQ(frog_come_in_frame(1, 0, 1), frog_come_in_frame(1, 'a', 1));
}

}  // namespace
