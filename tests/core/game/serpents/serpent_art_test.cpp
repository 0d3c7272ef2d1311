// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "core/game/serpents/serpent_art.h"
#include "core/pc/display.h"
#include "core/services/services.h"
#include "support/test_support.h"

namespace {

enum class Part { head, body, hollow, solid, egg_tail };

struct Entry {
  Part part;
  char dir;      // 'a' up, 'z' down, 'k' left, 'l' right
  bool shifted;  // lying pictures: the phase with bit 1 of x set
};

// What each entry of the two pointer tables holds.
constexpr std::array<Entry, 18> PLAYER_ENTRIES = {{
    {Part::head, 'a', false},
    {Part::head, 'z', false},
    {Part::head, 'k', true},
    {Part::head, 'l', false},
    {Part::head, 'k', false},
    {Part::head, 'l', true},
    {Part::body, 'a', false},
    {Part::body, 'z', false},
    {Part::body, 'k', false},
    {Part::body, 'l', false},
    {Part::body, 'k', true},
    {Part::body, 'l', true},
    {Part::egg_tail, 'a', false},
    {Part::egg_tail, 'z', false},
    {Part::egg_tail, 'k', false},
    {Part::egg_tail, 'l', false},
    {Part::egg_tail, 'k', true},
    {Part::egg_tail, 'l', true},
}};
constexpr std::array<Entry, 24> ENEMY_ENTRIES = {{
    {Part::head, 'a', false},     {Part::head, 'z', false},     {Part::head, 'k', true},
    {Part::head, 'k', false},     {Part::head, 'l', false},     {Part::head, 'l', true},
    {Part::hollow, 'a', false},   {Part::hollow, 'z', false},   {Part::hollow, 'k', false},
    {Part::hollow, 'k', true},    {Part::hollow, 'l', false},   {Part::hollow, 'l', true},
    {Part::solid, 'a', false},    {Part::solid, 'z', false},    {Part::solid, 'k', false},
    {Part::solid, 'k', true},     {Part::solid, 'l', false},    {Part::solid, 'l', true},
    {Part::egg_tail, 'a', false}, {Part::egg_tail, 'z', false}, {Part::egg_tail, 'k', false},
    {Part::egg_tail, 'k', true},  {Part::egg_tail, 'l', false}, {Part::egg_tail, 'l', true},
}};

// Where the 8 x 8 shape lies in a picture: its top-left pixel.
struct Box {
  int top, left;
};
Box shape_box(const Entry& e) {
  switch (e.dir) {
    case 'a': return {0, 0};
    case 'z': return {2, 0};
    case 'k': return {0, e.shifted ? 2 : 0};
    default: return {0, e.shifted ? 4 : 2};
  }
}

// The shape's pixel at (along, across): `along` counts from the front (the side the serpent
// moves towards) backwards, `across` from one side to the other.
int shape_at(Sprite s, const Entry& e, int along, int across) {
  const Box b = shape_box(e);
  switch (e.dir) {
    case 'a': return sprite_pixel(s, b.top + along, b.left + across);
    case 'z': return sprite_pixel(s, b.top + 7 - along, b.left + across);
    case 'k': return sprite_pixel(s, b.top + across, b.left + along);
    default: return sprite_pixel(s, b.top + across, b.left + 7 - along);
  }
}

struct SerpentPicture {
  int set;
  bool player;
  int entry;
  Sprite sprite;
  Entry e;
  std::string name() const {
    return std::string("set ") + char('A' + set) + (player ? " player " : " enemy ") +
           std::to_string(entry);
  }
};

std::vector<SerpentPicture> all_pictures() {
  std::vector<SerpentPicture> out;
  for (int set = 0; set < 2; ++set) {
    for (int i = 0; i < 18; ++i)
      out.push_back({set, true, i, SERPENT_SETS[std::size_t(set)].player[std::size_t(i)],
                     PLAYER_ENTRIES[std::size_t(i)]});
    for (int i = 0; i < 24; ++i)
      out.push_back({set, false, i, SERPENT_SETS[std::size_t(set)].enemy[std::size_t(i)],
                     ENEMY_ENTRIES[std::size_t(i)]});
  }
  return out;
}

TEST(SerpentArt, EveryPictureHasItsSizeAndBlankMargins) {
  for (const auto& p : all_pictures()) {
    SCOPED_TRACE(p.name());
    const bool upright = p.e.dir == 'a' || p.e.dir == 'z';
    // Set A's enemy head facing left in the plain phase leaves its blank columns out.
    const bool narrow = p.set == 0 && !p.player && p.entry == 3;
    ASSERT_EQ(p.sprite[0], upright ? 10 : 8);
    ASSERT_EQ(p.sprite[1], upright ? 2 : narrow ? 2 : 3);

    const Box b = shape_box(p.e);
    for (int r = 0; r < p.sprite[0]; ++r)
      for (int c = 0; c < p.sprite[1] * 4; ++c) {
        const bool inside = r >= b.top && r < b.top + 8 && c >= b.left && c < b.left + 8;
        if (!inside) {
          EXPECT_EQ(sprite_pixel(p.sprite, r, c), 0) << "row " << r << " column " << c;
        }
      }
    // The shape fills its box from front to back, so straight segments 8 pixels apart touch.
    int front = 0, back = 0;
    for (int across = 0; across < 8; ++across) {
      front += shape_at(p.sprite, p.e, 0, across) != 0;
      back += shape_at(p.sprite, p.e, 7, across) != 0;
    }
    EXPECT_GT(front, 0);
    EXPECT_GT(back, 0);
  }
}

TEST(SerpentArt, KindsAndPartsUseTheirColours) {
  for (const auto& p : all_pictures()) {
    SCOPED_TRACE(p.name());
    std::array<int, 4> count{};
    for (int along = 0; along < 8; ++along)
      for (int across = 0; across < 8; ++across)
        ++count[std::size_t(shape_at(p.sprite, p.e, along, across))];
    const bool head = p.e.part == Part::head;
    // Player: colour 2 with marks of 3. Enemy: colour 1, eyes of 2 on the head, 3 elsewhere.
    const int main = p.player ? 2 : 1;
    const int mark = p.player ? 3 : head ? 2 : 3;
    const int unused = 6 - main - mark;  // the colour that is neither
    EXPECT_EQ(count[std::size_t(unused)], 0);
    EXPECT_GT(count[std::size_t(mark)], 0);
    EXPECT_GT(count[std::size_t(main)], count[std::size_t(mark)]) << "mostly colour " << main;
  }
}

TEST(SerpentArt, HeadsNarrowToTheFrontAndBodiesCarryAFrontArc) {
  for (const auto& p : all_pictures()) {
    SCOPED_TRACE(p.name());
    if (p.e.part == Part::head) {
      int front_half = 0, back_half = 0;
      for (int along = 0; along < 8; ++along)
        for (int across = 0; across < 8; ++across)
          (along < 4 ? front_half : back_half) += shape_at(p.sprite, p.e, along, across) != 0;
      EXPECT_LT(front_half, back_half);
    }
    if (p.e.part == Part::body || p.e.part == Part::hollow || p.e.part == Part::solid) {
      // The foremost pixel of every line along the direction of motion is the arc.
      for (int across = 0; across < 8; ++across) {
        int along = 0;
        while (along < 8 && shape_at(p.sprite, p.e, along, across) == 0) ++along;
        ASSERT_LT(along, 8);
        EXPECT_EQ(shape_at(p.sprite, p.e, along, across), 3) << "line " << across;
      }
    }
  }
}

TEST(SerpentArt, HollowAndSolidBodiesDifferExactlyByTheCentreHole) {
  for (int set = 0; set < 2; ++set)
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(testing::Message() << "set " << char('A' + set) << " direction entry " << i);
      const Entry& e = ENEMY_ENTRIES[std::size_t(6 + i)];
      const Sprite hollow = SERPENT_SETS[std::size_t(set)].enemy[std::size_t(6 + i)];
      const Sprite solid = SERPENT_SETS[std::size_t(set)].enemy[std::size_t(12 + i)];
      ASSERT_EQ(e.dir, ENEMY_ENTRIES[std::size_t(12 + i)].dir);
      ASSERT_EQ(e.shifted, ENEMY_ENTRIES[std::size_t(12 + i)].shifted);
      std::set<std::pair<int, int>> differ;
      for (int along = 0; along < 8; ++along)
        for (int across = 0; across < 8; ++across)
          if (shape_at(hollow, e, along, across) != shape_at(solid, e, along, across)) {
            differ.insert({along, across});
            EXPECT_EQ(shape_at(hollow, e, along, across), 0);
            EXPECT_EQ(shape_at(solid, e, along, across), 1);
          }
      EXPECT_EQ(differ, (std::set<std::pair<int, int>>{{3, 3}, {3, 4}, {4, 3}, {4, 4}}));
    }
}

TEST(SerpentArt, EggTailsShowALargeCore) {
  for (const auto& p : all_pictures()) {
    if (p.e.part != Part::egg_tail) continue;
    SCOPED_TRACE(p.name());
    int core = 0;
    for (int along = 2; along < 6; ++along)
      for (int across = 2; across < 6; ++across)
        core += shape_at(p.sprite, p.e, along, across) == 3;
    EXPECT_GE(core, 12);
    // The plain body of the same kind has at most a dot there.
    const Sprite body = p.player ? SERPENT_SETS[std::size_t(p.set)].player[std::size_t(p.entry - 6)]
                                 : SERPENT_SETS[std::size_t(p.set)].enemy[std::size_t(p.entry - 6)];
    int dot = 0;
    for (int along = 2; along < 6; ++along)
      for (int across = 2; across < 6; ++across) dot += shape_at(body, p.e, along, across) == 3;
    EXPECT_LE(dot, 4);
  }
}

// --- Drawing a straight serpent step by step as the game does ---

struct Kind {
  bool player;
  int body_first;  // first entry of the body pictures used
  int tail_first;  // first entry of the tail pictures used
};

// Entry of the picture for direction and phase within a group of six.
int entry_in(const std::array<Entry, 18>& table, int first, char dir, bool shifted) {
  for (int i = first; i < first + 6; ++i)
    if (table[std::size_t(i)].dir == dir &&
        (dir == 'a' || dir == 'z' || table[std::size_t(i)].shifted == shifted))
      return i;
  return -1;
}
int entry_in(const std::array<Entry, 24>& table, int first, char dir, bool shifted) {
  for (int i = first; i < first + 6; ++i)
    if (table[std::size_t(i)].dir == dir &&
        (dir == 'a' || dir == 'z' || table[std::size_t(i)].shifted == shifted))
      return i;
  return -1;
}

// Anchor of a picture whose head (or segment) pixel is (x, y), by the game's convention.
std::uint16_t anchor(int x, int y, char dir) {
  const std::uint16_t base = screen_offset(x, y);
  return std::uint16_t(dir == 'l' ? base - 1 : dir == 'z' ? base - 80 : base);
}
// Top-left pixel of the 8 x 8 shape of a segment whose pixel is (x, y).
std::pair<int, int> shape_corner(int x, int y, char dir) {
  switch (dir) {
    case 'a': return {x & ~3, y};
    case 'z': return {x & ~3, y};
    case 'k': return {x, y};
    default: return {x - 2, y};
  }
}

TEST(SerpentArt, StraightSerpentsRedrawWithoutTrailsOrGaps) {
  const std::array<Kind, 4> kinds = {
      {{true, 6, 6}, {true, 6, 12}, {false, 6, 18}, {false, 12, 12}}};
  for (int set = 0; set < 2; ++set)
    for (const Kind& kind : kinds)
      for (char dir : {'a', 'z', 'k', 'l'}) {
        SCOPED_TRACE(std::string("set ") + char('A' + set) + (kind.player ? " player" : " enemy") +
                     " body " + std::to_string(kind.body_first) + " tail " +
                     std::to_string(kind.tail_first) + " moving " + dir);
        const auto& s = SERPENT_SETS[std::size_t(set)];
        const auto pick = [&](int first, bool shifted) {
          return kind.player ? s.player[std::size_t(entry_in(PLAYER_ENTRIES, first, dir, shifted))]
                             : s.enemy[std::size_t(entry_in(ENEMY_ENTRIES, first, dir, shifted))];
        };
        const int dx = dir == 'k' ? -2 : dir == 'l' ? 2 : 0;
        const int dy = dir == 'a' ? -2 : dir == 'z' ? 2 : 0;
        constexpr int length = 5;

        TestMachine m;
        int x = 160 + (dir == 'a' || dir == 'z' ? 2 : 0),
            y = 100;  // upright at cell x 10, as after a right turn
        for (int step = 0; step < 6; ++step, x += dx, y += dy) {
          SCOPED_TRACE("step " + std::to_string(step));
          std::array<std::array<int, SCREEN_W>, SCREEN_H> expect{};
          for (int k = 0; k < length; ++k) {
            const int sx = x - dx * 4 * k, sy = y - dy * 4 * k;
            const bool shifted = (sx & 2) != 0;
            const bool head = k == 0;
            const Sprite sprite =
                head ? pick(0, shifted)
                     : pick(k == length - 1 ? kind.tail_first : kind.body_first, shifted);
            const std::uint16_t at = anchor(sx, sy, dir);
            if (!head && dir == 'k' && shifted)
              blit_or_first(m, sprite, at);
            else if (!head && dir == 'l' && !shifted)
              blit_or_last(m, sprite, at);
            else
              blit_copy(m, sprite, at);
            // The shape as it lies in its picture, placed where the segment is.
            const Entry e = {Part::body, dir, shifted};
            const Box b = shape_box(e);
            const auto [cx, cy] = shape_corner(sx, sy, dir);
            for (int r = 0; r < 8; ++r)
              for (int c = 0; c < 8; ++c)
                expect[std::size_t(cy + r)][std::size_t(cx + c)] =
                    sprite_pixel(sprite, b.top + r, b.left + c);
          }
          int wrong = 0;
          for (int py = 40; py < 160; ++py)
            for (int px = 100; px < 220; ++px)
              if (pixel_at(m.screen(), px, py) != expect[std::size_t(py)][std::size_t(px)] &&
                  ++wrong <= 3)
                ADD_FAILURE() << "pixel (" << px << ", " << py << ") is "
                              << pixel_at(m.screen(), px, py) << ", expected "
                              << expect[std::size_t(py)][std::size_t(px)];
          EXPECT_EQ(wrong, 0);
        }
      }
}

}  // namespace
