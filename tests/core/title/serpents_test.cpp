// SPDX-License-Identifier: MIT
// The title serpents: growth, the sideways phase, corners, the ring, and the six paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/services/pixel_art.h"
#include "core/title/title.h"
#include "core/title/title_paths.h"
#include "support/test_support.h"

namespace {

// Top-left pixel of the picture's body (its non-blank pixels) drawn at offset o.
struct Box {
  int x, y;
  bool operator==(const Box&) const = default;
};
Box body_at(Sprite s, int o) {
  const int bank = (o & 0x2000) ? 1 : 0;
  const int base_x = ((o & 0x1FFF) % 80) * 4;
  const int base_y = 2 * ((o & 0x1FFF) / 80) + bank;
  int top = 99, left = 99;
  for (int r = 0; r < s[0]; ++r)
    for (int c = 0; c < s[1] * 4; ++c)
      if (sprite_pixel(s, r, c)) top = std::min(top, r), left = std::min(left, c);
  return {base_x + left, base_y + top};
}
Box head_box(const Title& t, int i) {
  const TitleSerpents& ts = t.serpents;
  return body_at(ts.ts_ring_sprite[i][ts.ts_head[i]], ts.ts_ring_screen[i][ts.ts_head[i]]);
}

// The size of the picture's body (its non-blank pixels).
Box body_size(Sprite s) {
  int top = 99, left = 99, bottom = -1, right = -1;
  for (int r = 0; r < s[0]; ++r)
    for (int c = 0; c < s[1] * 4; ++c)
      if (sprite_pixel(s, r, c))
        top = std::min(top, r), left = std::min(left, c), bottom = std::max(bottom, r),
        right = std::max(right, c);
  return {right - left + 1, bottom - top + 1};
}

// One lap of serpent i's head from the set-up on: where each step puts the body, and which
// way it was going. Every later lap repeats it.
struct Step {
  Box at, size;
  std::uint8_t dir;
};
std::vector<Step> head_lap(int i) {
  TestMachine m;
  Title t(m);
  set_up_title_serpents(t);
  int lap = 0;
  for (int l = 0; l < title_paths[i].legs; ++l) lap += title_paths[i].steps[l];
  std::vector<Step> steps;
  for (int k = 0; k < lap; ++k) {
    const std::uint8_t dir = t.serpents.ts_dir[i];
    advance_title_serpent(t, i);
    steps.push_back(
        {head_box(t, i), body_size(t.serpents.ts_ring_sprite[i][t.serpents.ts_head[i]]), dir});
  }
  return steps;
}
bool overlap(const Step& a, const Step& b) {
  return a.at.x < b.at.x + b.size.x && b.at.x < a.at.x + a.size.x && a.at.y < b.at.y + b.size.y &&
         b.at.y < a.at.y + a.size.y;
}
bool opposite(std::uint8_t a, std::uint8_t b) {
  return (a == TITLE_UP && b == TITLE_DOWN) || (a == TITLE_DOWN && b == TITLE_UP) ||
         (a == TITLE_LEFT && b == TITLE_RIGHT) || (a == TITLE_RIGHT && b == TITLE_LEFT);
}

// Makes serpent 0 crawl `path` and nothing else.
struct OneSerpent {
  TestMachine m;
  Title t{m};
  TitlePath path;
  explicit OneSerpent(const char* legs, std::int16_t target = 45) : path(title_path(legs)) {
    t.serpents.ts_path[0] = &path;
    t.serpents.ts_target[0] = target;
    set_up_title_serpents(t);
  }
  void steps(int n) {
    for (int k = 0; k < n; ++k) advance_title_serpent(t, 0);
  }
  int lap() const {
    int n = 0;
    for (int l = 0; l < path.legs; ++l) n += path.steps[l];
    return n;
  }
};

TEST(TitleSerpents, SetUpPutsEveryHeadAtItsStartFacingItsFirstLeg) {
  TestMachine m;
  Title t(m);
  t.serpents.ts_length[2] = 3;  // a longer start fills the ring behind the head
  set_up_title_serpents(t);
  const TitleSerpents& ts = t.serpents;
  for (int i = 0; i < TITLE_SERPENTS; ++i) {
    EXPECT_EQ(ts.ts_dir[i], title_paths[i].dir[0]) << i;
    EXPECT_EQ(ts.ts_ring_screen[i][ts.ts_head[i]], title_start_screen[i]) << i;
    EXPECT_EQ(ts.ts_ring_sprite[i][ts.ts_head[i]], ts_right_even) << i;
  }
  EXPECT_EQ(ts.ts_head[0], 0);
  EXPECT_EQ(ts.ts_ring_sprite[0][1], nullptr);
  EXPECT_EQ(ts.ts_head[2], 8);
  for (int e = 0; e < 8; ++e) {
    EXPECT_EQ(ts.ts_ring_screen[2][e], title_start_screen[2]);
    EXPECT_EQ(ts.ts_ring_sprite[2][e], ts_right_even);
  }
  EXPECT_EQ(ts.ts_ring_sprite[2][9], nullptr);
}

TEST(TitleSerpents, GrowAtLapsAndCornersUpToTheirTarget) {
  struct Case {
    const char* legs;
    std::int16_t target;
    std::vector<int> after_each_lap;
  };
  const Case cases[] = {
      // Corners add nothing until the length passes 4; the lap end then adds 2, 3 or 4.
      {"r8 d10 l8 u10", 45, {3, 7, 18, 30, 45, 45}},
      // The corner after a lap end can take a serpent one past its target, and it stays there.
      {"r4 d6 r4 d6 l8 u12", 28, {3, 7, 23, 29, 29}},
  };
  for (const Case& c : cases) {
    OneSerpent s(c.legs, c.target);
    std::vector<int> lengths;
    for (std::size_t lap = 0; lap < c.after_each_lap.size(); ++lap) {
      s.steps(s.lap());
      lengths.push_back(s.t.serpents.ts_length[0]);
    }
    EXPECT_EQ(lengths, c.after_each_lap) << c.legs;
  }
  // Within the third lap every corner adds 2.
  OneSerpent s("r4 d6 r4 d6 l8 u12", 28);
  s.steps(2 * s.lap());
  std::vector<int> at_corners;
  for (int l = 0; l < 5; ++l) {
    s.steps(s.path.steps[l]);
    at_corners.push_back(s.t.serpents.ts_length[0]);
  }
  EXPECT_EQ(at_corners, (std::vector<int>{9, 11, 13, 15, 17}));
}

TEST(TitleSerpents, SidewaysStepsAlternatePicturesAndMoveAByteEverySecondStep) {
  struct Case {
    const char* legs;
    Sprite first, second;
    int first_move, second_move;  // offset change after one and after two steps
  };
  const Case cases[] = {
      {"r4 l4", ts_right_odd, ts_right_even, +1, +1},
      {"l4 r4", ts_left_odd, ts_left_even, -1, -1},
  };
  for (const Case& c : cases) {
    OneSerpent s(c.legs);
    const int start = s.t.serpents.ts_start[0];
    const Box before = body_at(ts_right_even, start);
    s.steps(1);
    const TitleSerpents& ts = s.t.serpents;
    EXPECT_EQ(ts.ts_ring_sprite[0][1], c.first) << c.legs;
    EXPECT_EQ(ts.ts_ring_screen[0][1], start + c.first_move) << c.legs;
    s.steps(1);
    EXPECT_EQ(ts.ts_ring_sprite[0][2], c.second) << c.legs;
    EXPECT_EQ(ts.ts_ring_screen[0][2], start + c.second_move) << c.legs;
    // Two pixels a step, either way.
    const int dir = c.first_move;
    const int first_x = c.legs[0] == 'r' ? before.x + 2 : before.x - 4 - 2;
    EXPECT_EQ(body_at(ts.ts_ring_sprite[0][1], ts.ts_ring_screen[0][1]).x, first_x) << c.legs;
    EXPECT_EQ(body_at(ts.ts_ring_sprite[0][2], ts.ts_ring_screen[0][2]).x, first_x + 2 * dir)
        << c.legs;
  }
}

TEST(TitleSerpents, TheFirstStepDownAfterARightLegMovesOneByteRight) {
  OneSerpent s("r2 d2 l2 u2");
  s.steps(2);
  const int before = s.t.serpents.ts_ring_screen[0][2];
  EXPECT_EQ(s.t.serpents.ts_turn[0], -79);
  s.steps(1);
  EXPECT_EQ(s.t.serpents.ts_ring_screen[0][3], before + 80 - 79);
  EXPECT_EQ(s.t.serpents.ts_ring_sprite[0][3], ts_down);
  EXPECT_EQ(s.t.serpents.ts_turn[0], 0);
}

TEST(TitleSerpents, EveryTurnOnAWholePhaseMovesTheHeadTwoPixelsTheNewWay) {
  // A turn from each direction to each other one, made when the sideways phase is a
  // multiple of 4 (as every path here keeps it): the corner pictures line up.
  const char dirs[] = {'u', 'd', 'l', 'r'};
  for (char from : dirs)
    for (char to : dirs) {
      if (from == to) continue;
      const std::string legs = std::string(1, from) + "4 " + std::string(1, to) + "4";
      OneSerpent s(legs.c_str());
      s.steps(4);
      const Box before = head_box(s.t, 0);
      s.steps(1);
      const Box after = head_box(s.t, 0);
      const Box want = to == 'u'   ? Box{before.x, before.y - 2}
                       : to == 'd' ? Box{before.x, before.y + 2}
                       : to == 'l' ? Box{before.x - 2, before.y}
                                   : Box{before.x + 2, before.y};
      EXPECT_EQ(after, want) << from << " then " << to << ": (" << after.x << "," << after.y << ")";
    }
}

TEST(TitleSerpents, SegmentsAreReadBackThroughTheRingsWrap) {
  TestMachine m;
  Title t(m);
  TitleSerpents& ts = t.serpents;
  t.serpents.ts_dir[0] = 'r';
  ts.ts_head[0] = 1;  // the step makes it 2
  ts.ts_ring_screen[0][1] = 0x0100;
  ts.ts_ring_sprite[0][1] = ts_right_even;
  ts.ts_ring_screen[0][238] = 0x0500;  // segment 1: (2 + 240 - 4) mod 240
  ts.ts_ring_sprite[0][238] = ts_up;
  ts.ts_length[0] = 2;
  draw_title_serpent(t, 0);
  for (int r = 0; r < 7; ++r) {
    std::uint16_t o = 0x0500;
    for (int k = 0; k < r; ++k) o = next_row(o);
    EXPECT_EQ(m.screen()[o], ts_up[2 + 2 * r]) << r;
    EXPECT_EQ(m.screen()[o + 1], ts_up[3 + 2 * r]) << r;
  }
}

TEST(TitlePaths, EachIsAClosedLoopOfAtMostTwentyLegsWithEvenSidewaysLegs) {
  for (int i = 0; i < TITLE_SERPENTS; ++i) {
    const TitlePath& p = title_paths[i];
    ASSERT_GE(p.legs, 1) << i;
    ASSERT_LE(p.legs, TITLE_PATH_LEGS) << i;
    int dx = 0, dy = 0;
    for (int l = 0; l < p.legs; ++l) {
      const int n = p.steps[l];
      switch (p.dir[l] & 0xFF) {
        case 'r': dx += n; break;
        case 'l': dx -= n; break;
        case 'd': dy += n; break;
        case 'u': dy -= n; break;
        default: ADD_FAILURE() << "path " << i << " leg " << l << " has no direction";
      }
      if ((p.dir[l] == 'r' || p.dir[l] == 'l') && n % 2)
        ADD_FAILURE() << "path " << i << " leg " << l << " is odd";
    }
    EXPECT_EQ(dx, 0) << i;
    EXPECT_EQ(dy, 0) << i;
  }
}

TEST(TitlePaths, EveryLapRetracesTheFirstStepForStep) {
  // After the first lap the pending corner correction of the last leg takes the serpent
  // back onto exactly the offsets and pictures of the first lap.
  TestMachine m;
  Title t(m);
  set_up_title_serpents(t);
  for (int i = 0; i < TITLE_SERPENTS; ++i) {
    int lap = 0;
    for (int l = 0; l < title_paths[i].legs; ++l) lap += title_paths[i].steps[l];
    std::vector<std::pair<std::int16_t, Sprite>> heads;
    const TitleSerpents& ts = t.serpents;
    for (int k = 0; k < 3 * lap; ++k) {
      advance_title_serpent(t, i);
      heads.emplace_back(ts.ts_ring_screen[i][ts.ts_head[i]], ts.ts_ring_sprite[i][ts.ts_head[i]]);
    }
    for (int k = lap; k < 3 * lap; ++k)
      ASSERT_EQ(heads[k], heads[k - lap]) << "serpent " << i << " step " << k;
    EXPECT_EQ(ts.ts_phase[i] % 4, 0) << i;
  }
}

TEST(TitlePaths, GrownSerpentsStayBetweenThePresenterAndTheCredits) {
  TestMachine m;
  Title t(m);
  set_up_title_serpents(t);
  for (int pass = 0; pass < 1000; ++pass)
    for (int i = 0; i < TITLE_SERPENTS; ++i) advance_title_serpent(t, i);
  for (int i = 0; i < TITLE_SERPENTS; ++i)
    EXPECT_GE(t.serpents.ts_length[i], t.serpents.ts_target[i]) << i;
  // The presenter line ends at pixel row 55; the first credit line starts at row 144.
  std::vector<std::uint8_t> screen(m.screen().begin(), m.screen().end());
  int drawn = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      if (!screen_pixel(screen, x, y)) continue;
      ++drawn;
      ASSERT_TRUE(y > 55 && y < 144) << x << "," << y;
    }
  EXPECT_GT(drawn, 2000);
}

TEST(TitlePaths, NoSerpentComesBackOverATrack) {
  // A body going the other way over a place already crawled would have its trailing margin cut
  // into the segments there; another serpent's body there would be drawn over.
  std::vector<std::vector<Step>> laps;
  for (int i = 0; i < TITLE_SERPENTS; ++i) laps.push_back(head_lap(i));
  for (int i = 0; i < TITLE_SERPENTS; ++i) {
    const std::vector<Step>& lap = laps[i];
    for (std::size_t a = 0; a < lap.size(); ++a)
      for (std::size_t b = a + 1; b < lap.size(); ++b) {
        ASSERT_FALSE(lap[a].at == lap[b].at) << "serpent " << i << " steps " << a << ", " << b;
        ASSERT_FALSE(opposite(lap[a].dir, lap[b].dir) && overlap(lap[a], lap[b]))
            << "serpent " << i << " steps " << a << ", " << b;
      }
    for (int j = i + 1; j < TITLE_SERPENTS; ++j)
      for (const Step& a : lap)
        for (const Step& b : laps[j])
          ASSERT_FALSE(overlap(a, b))
              << "serpents " << i << " and " << j << " at " << a.at.x << "," << a.at.y;
  }
}

TEST(TitlePaths, EachLoopIsAboutFourStepsForEverySegmentOfItsGrownSerpent) {
  // Segments are 4 steps apart, so a grown body then just covers its loop: a shorter loop
  // draws the tail over the head, a longer one leaves a gap crawling round the letters.
  TestMachine m;
  Title t(m);
  set_up_title_serpents(t);
  for (int pass = 0; pass < 3000; ++pass)
    for (int i = 0; i < TITLE_SERPENTS; ++i) advance_title_serpent(t, i);
  for (int i = 0; i < TITLE_SERPENTS; ++i) {
    int lap = 0;
    for (int l = 0; l < title_paths[i].legs; ++l) lap += title_paths[i].steps[l];
    const int body = 4 * t.serpents.ts_length[i];
    EXPECT_LE(std::abs(lap - body), body / 10)
        << "serpent " << i << ": " << lap << " steps, " << body << " of body";
  }
}

}  // namespace
