// SPDX-License-Identifier: MIT
// The icon is drawn from the emblem it is given: the half beside its mirror image, enlarged
// and centred; without an emblem it is empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontends/sdl/icon.h"

namespace {

constexpr std::uint32_t BROWN = 0xFFAA5500u, CLEAR = 0;

TEST(Icon, DrawsTheEmblemPassedInMirroredAndCentred) {
  // Whole: "3..3" over "3333", enlarged four times into 16 x 8, rows 4..11 of the square.
  constexpr auto half = picture<2, 2>({"3.", "33"});
  const std::vector<std::uint32_t> px = emblem_icon(emblem_rows(half), 16);
  ASSERT_EQ(px.size(), 256u);
  auto at = [&](int x, int y) { return px[std::size_t(y * 16 + x)]; };
  struct Case {
    int x, y;
    std::uint32_t want;
  } cases[] = {{0, 3, CLEAR},  {0, 4, BROWN},  {3, 7, BROWN}, {4, 4, CLEAR},   {11, 7, CLEAR},
               {12, 4, BROWN}, {15, 7, BROWN}, {4, 8, BROWN}, {15, 11, BROWN}, {0, 12, CLEAR}};
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.want) << c.x << "," << c.y;

  const std::vector<std::uint32_t> none = emblem_icon(EmblemRows{}, 16);
  EXPECT_EQ(none, std::vector<std::uint32_t>(256, CLEAR));
  EXPECT_TRUE(emblem_icon(emblem_rows(half), ICON_MIN_SIZE - 1).empty());
}

}  // namespace
