// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/game/game.h"
#include "support/test_support.h"

namespace {

// Test pictures: every byte of entry e of the player's table is 1 + e, of the enemies'
// table 19 + e, so the byte at an anchor names the picture drawn there; the top two bits
// stay clear, so a merged edge byte over a background of 0xC0 shows the merge.
struct TestPictures {
  // The 42 records are 18 player pictures followed by 24 enemy ones. The sprite tables receive raw
  // pointers into these vectors, so a TestPictures has to stay alive through the draws that follow
  // it.
  std::array<std::vector<std::uint8_t>, 42> records;

  explicit TestPictures(Game& g) {
    for (int e = 0; e < 42; ++e) {
      bool enemy = e >= 18;
      int entry = enemy ? e - 18 : e;
      bool upright = entry % 6 < 2;  // up and down pictures: entries 0, 1, 6, 7, 12, 13, ...
      int rows = upright ? 10 : 8;
      int bytes = upright ? 2 : enemy && entry == 3 ? 2 : 3;  // the narrow left head
      auto& r = records[std::size_t(e)];
      // A record is a row count, a byte count and then the picture, so 10 rows of 2 bytes take 22
      // bytes. The fill covers the two header bytes as well, and the next two lines overwrite them
      // with the counts.
      r.assign(std::size_t(2 + rows * bytes), std::uint8_t(1 + e));
      r[0] = std::uint8_t(rows);
      r[1] = std::uint8_t(bytes);
      if (enemy)
        g.sprites.enemy_sprites[std::size_t(entry)] = r.data();
      else
        g.sprites.player_sprites[std::size_t(entry)] = r.data();
    }
  }
};

// Which entry of which table was drawn with its first byte at `anchor`; -1 for none.
struct Seen {
  bool enemy;
  int entry;
  bool first_merged, last_merged;
};
// Decodes the byte at the anchor: the 0x3F mask drops the background bits, so 0xC0 and 0 both read
// as no picture, 18 as player entry 17 and 19 as enemy entry 0. `bytes` must be the picture's own
// width, or the last-byte check looks beside the picture.
Seen seen_at(const Machine& m, int anchor, int bytes) {
  auto at = [&](int j) { return m.screen()[std::size_t(anchor + j)]; };
  int v = at(0) & 0x3F;
  if (v == 0) return {false, -1, false, false};
  bool enemy = v > 18;
  return {enemy, enemy ? v - 19 : v - 1, (at(0) & 0xC0) == 0xC0, (at(bytes - 1) & 0xC0) == 0xC0};
}

void background(Machine& m) {
  for (unsigned o = 0; o < SCREEN_BYTES; ++o) m.vram(o) = 0xC0;
}

// Segment k of serpent s recorded at `anchor`, moving `dir` at pixel offset x.
void segment(Game& g, int s, int k, std::uint8_t dir, int x, int anchor) {
  // ring_entry steps four ring entries back per segment. The head's picture depends on serpent_dir
  // and serpent_x instead, which the tests set themselves.
  SerpentTable& t = g.serpents;
  auto e = std::size_t(ring_entry(t.serpent_head[std::size_t(s)], k));
  t.ring_dir[std::size_t(s)][e] = dir;
  t.ring_x[std::size_t(s)][e] = std::int16_t(x);
  t.ring_screen[std::size_t(s)][e] = std::int16_t(anchor);
}

// The default head of 13 puts segments 0 to 3 at entries 13, 9, 5 and 1, and a fifth wraps round
// to 25. Tests of the egg tail must clear plain_tail after this call.
void serpent(Game& g, int s, int length, int head = 13) {
  SerpentTable& t = g.serpents;
  t.serpent_length[std::size_t(s)] = std::int16_t(length);
  t.serpent_head[std::size_t(s)] = std::int16_t(head);
  g.eggs.plain_tail[std::size_t(s)] = 1;
}

TEST(Drawing, HeadsAreCopiedWithThePictureOfTheirDirectionAndPhase) {
  const struct {
    int s;
    std::uint8_t dir;
    int x, entry;
  } cases[] = {
      {0, 'a', 8, 0},  {0, 'z', 10, 1}, {0, 'k', 10, 2}, {0, 'k', 8, 4},
      {0, 'l', 12, 3}, {0, 'l', 10, 5},  // heading right at x 10: the shifted right head
      {6, 'l', 10, 5}, {4, 'a', 8, 0},  {4, 'z', 8, 1},  {4, 'k', 14, 2},
      {4, 'k', 0, 3},  {4, 'l', 4, 4},  {3, 'l', 22, 5},
  };
  for (const auto& c : cases) {
    TestMachine m;
    Game g(m);
    TestPictures pictures(g);
    background(m);
    serpent(g, c.s, 1);
    // For 'k' at x 10 the ring holds 8, which would pick entry 4 instead of the expected 2.
    segment(g, c.s, 0, c.dir, c.x ^ 2, 4000);  // the phase comes from serpent_x, not the ring
    g.serpents.serpent_dir[std::size_t(c.s)] = c.dir;
    g.serpents.serpent_x[std::size_t(c.s)] = std::int16_t(c.x);
    draw_serpent(g, c.s);
    // Enemy entry 3 is two bytes wide; a third byte would read the 0xC0 background and pass for a
    // merged edge.
    int bytes = c.dir == 'a' || c.dir == 'z' || (c.s == 4 && c.entry == 3) ? 2 : 3;
    Seen s = seen_at(m, 4000, bytes);
    EXPECT_EQ(s.enemy, !is_player_kind(c.s));
    EXPECT_EQ(s.entry, c.entry) << c.s << " " << c.dir << " " << c.x;
    EXPECT_FALSE(s.first_merged || s.last_merged) << "heads are always copied";
  }
  // A direction byte that is no letter draws no head.
  TestMachine m;
  Game g(m);
  TestPictures pictures(g);
  serpent(g, 0, 1);
  segment(g, 0, 0, 'x', 8, 4000);
  g.serpents.serpent_dir[0] = 'x';
  draw_serpent(g, 0);
  EXPECT_EQ(m.screen()[4000], 0);
}

TEST(Drawing, BodiesAndTailsTakeTheirPictureAndModeFromTheRing) {
  // FIRST and LAST name the edge byte that keeps the background's top bits. In the table, left
  // merges at x 2, 6 and 10 and right at 12 and 16, while the other phases copy every byte.
  enum Mode { COPY, FIRST, LAST };
  // The player's egg tails lie six entries after the matching body (6 and 12), the enemies' twelve
  // after it (6 and 18), which leaves room for solid bodies such as entry 13.
  const struct {
    int s;
    std::uint8_t dir;
    int x, body, egg_tail;
    Mode mode;
  } cases[] = {
      {0, 'a', 8, 6, 12, COPY},
      {0, 'z', 10, 7, 13, COPY},
      {0, 'k', 8, 8, 14, COPY},
      {0, 'k', 10, 10, 16, FIRST},
      {0, 'l', 12, 9, 15, LAST},  // ring_x 12: plain right, last byte
                                  // merged
      {0, 'l', 10, 11, 17, COPY},
      {6, 'k', 2, 10, 16, FIRST},
      {4, 'a', 8, 6, 18, COPY},
      {4, 'z', 8, 7, 19, COPY},
      {4, 'k', 0, 8, 20, COPY},
      {4, 'k', 6, 9, 21, FIRST},
      {4, 'l', 16, 10, 22, LAST},
      {4, 'l', 18, 11, 23, COPY},
  };
  for (const auto& c : cases) {
    for (int plain : {1, 0}) {
      TestMachine m;
      Game g(m);
      TestPictures pictures(g);
      background(m);
      serpent(g, c.s, 3);
      // Serpent 0 may be the one being drawn, so its length has to remain 3 in that case. For an
      // enemy the player's length drops to 1, and 3 against 1 selects the hollow entries 6 to 11.
      g.serpents.serpent_length[0] = is_player_kind(c.s) ? 3 : 1;  // an enemy as long: hollow
      g.eggs.plain_tail[std::size_t(c.s)] = std::int16_t(plain);
      g.serpents.serpent_dir[std::size_t(c.s)] = 'a';
      segment(g, c.s, 0, 'a', 8, 3000);
      segment(g, c.s, 1, c.dir, c.x, 5000);
      segment(g, c.s, 2, c.dir, c.x, 7000);
      draw_serpent(g, c.s);
      int bytes = c.dir == 'a' || c.dir == 'z' ? 2 : 3;
      Seen body = seen_at(m, 5000, bytes), tail = seen_at(m, 7000, bytes);
      EXPECT_EQ(body.entry, c.body) << c.s << " " << c.dir << " " << c.x;
      EXPECT_EQ(tail.entry, plain ? c.body : c.egg_tail) << c.s << " " << c.dir << " " << c.x;
      // Tail and body carry the same direction and x, so one expected mode covers both, whichever
      // tail picture is used.
      for (Seen s : {body, tail}) {
        EXPECT_EQ(s.first_merged, c.mode == FIRST) << c.s << " " << c.dir << " " << c.x;
        EXPECT_EQ(s.last_merged, c.mode == LAST) << c.s << " " << c.dir << " " << c.x;
      }
    }
  }
}

TEST(Drawing, AnEnemyIsHollowWhileAtLeastAsLongAsThePlayer) {
  TestMachine m;
  Game g(m);
  TestPictures pictures(g);
  serpent(g, 0, 5);
  serpent(g, 5, 5);
  // The even rows of a 10-row picture reach 4 * 80 = 320 bytes past its anchor, so anchors 400
  // apart keep the segments clear of one another.
  for (int k = 0; k < 5; ++k) segment(g, 5, k, 'z', 8, 2000 + 400 * k);
  g.serpents.serpent_dir[5] = 'z';
  draw_serpent(g, 5);
  for (int k = 1; k < 5; ++k)
    EXPECT_EQ(seen_at(m, 2000 + 400 * k, 2).entry, 7) << k;  // hollow down
  // The player goes from 5 to 6, so the enemy's unchanged 5 is now the shorter length.
  grow_serpent(g, 0);
  draw_serpent(g, 5);
  for (int k = 1; k < 5; ++k)
    EXPECT_EQ(seen_at(m, 2000 + 400 * k, 2).entry, 13) << k;  // solid down
  g.eggs.plain_tail[5] = 0;
  draw_serpent(g, 5);
  EXPECT_EQ(seen_at(m, 3600, 2).entry, 19) << "one egg tail for every length";
}

TEST(Drawing, AFoldedBodyShowsOnlyItsTailPicture) {
  for (int plain : {1, 0}) {
    TestMachine m;
    Game g(m);
    TestPictures pictures(g);
    g.state.level_number = 1;
    g.serpents.serpent_length[0] = 3;
    // Level 1 gives the enemies length 7 with all their segments at one anchor, 7923. The player's
    // length of 3 keeps them hollow, hence entry 6 and not 12 for a plain tail.
    place_enemies(g);
    g.eggs.plain_tail[3] = std::int16_t(plain);
    draw_serpent(g, 3);
    // With an egg tail, a body segment left on top would show entry 6, and the head would show
    // entry 0 in either case.
    EXPECT_EQ(seen_at(m, 7923, 2).entry, plain ? 6 : 18);
  }
}

TEST(Drawing, ALengthTwoSerpentIsHeadAndTail) {
  for (int plain : {1, 0}) {
    TestMachine m;
    Game g(m);
    TestPictures pictures(g);
    // With the head at entry 2, the tail lies at 2 - 4, which wraps to 26.
    serpent(g, 0, 2, 2);
    g.eggs.plain_tail[0] = std::int16_t(plain);
    for (int e = 0; e < RING_SIZE; ++e) {
      // Every ring entry gets its own anchor, so a draw from a wrong entry is noticed. The later
      // even rows start 80 to 320 bytes on, never a multiple of 200, so they cannot land on
      // another entry's anchor.
      g.serpents.ring_screen[0][std::size_t(e)] = std::int16_t(200 * e);
      g.serpents.ring_dir[0][std::size_t(e)] = 'a';
    }
    g.serpents.serpent_dir[0] = 'a';
    draw_serpent(g, 0);
    for (int e = 0; e < RING_SIZE; ++e) {
      int expect = e == 2 ? 0 : e == 26 ? (plain ? 6 : 12) : -1;
      EXPECT_EQ(seen_at(m, 200 * e, 2).entry, expect) << e;
    }
  }
}

TEST(Drawing, MissingPicturesDrawNothing) {
  TestMachine m;
  Game g(m);
  serpent(g, 4, 3);
  for (int k = 0; k < 3; ++k) segment(g, 4, k, 'a', 8, 1000 + 400 * k);
  g.serpents.serpent_dir[4] = 'a';
  draw_serpent(g, 4);
  for (auto b : m.screen()) ASSERT_EQ(b, 0);
  TestPictures pictures(g);
  // The player's length is still 0, so serpent 4 is hollow, and its body and plain tail both ask
  // for entry 6. The head uses entry 0 and still appears.
  g.sprites.enemy_sprites[6] = nullptr;
  draw_serpent(g, 4);
  EXPECT_EQ(seen_at(m, 1000, 2).entry, 0);
  EXPECT_EQ(seen_at(m, 1400, 2).entry, -1);
  EXPECT_EQ(seen_at(m, 1800, 2).entry, -1);
}

TEST(Drawing, RedrawTakesThePlayerAndTheEnemiesInPlay) {
  // With exclude 0 the value of s is ignored; with 1 it names the serpent to leave out. Serpent 4
  // is dying, so naming it changes nothing.
  const struct {
    int exclude, s;
    std::vector<int> drawn;
  } cases[] = {{0, 3, {0, 3, 5}}, {1, 3, {0, 5}}, {1, 0, {3, 5}}, {1, 4, {0, 3, 5}}};
  for (const auto& c : cases) {
    TestMachine m;
    Game g(m);
    TestPictures pictures(g);
    // All serpents are alive and have a head to show, so the absence of 1, 2 and 6 comes from the
    // choice redraw_serpents makes, not from missing data.
    for (int s = 0; s < SERPENT_COUNT; ++s) {
      serpent(g, s, 1);
      g.serpents.serpent_alive[std::size_t(s)] = 1;
      g.serpents.serpent_dir[std::size_t(s)] = 'a';
      segment(g, s, 0, 'a', 8, 1000 * (s + 1));
    }
    g.serpents.serpent_dying[4] = 1;
    redraw_serpents(g, c.exclude, c.s);
    for (int s = 0; s < SERPENT_COUNT; ++s) {
      bool expect = std::find(c.drawn.begin(), c.drawn.end(), s) != c.drawn.end();
      EXPECT_EQ(seen_at(m, 1000 * (s + 1), 2).entry == 0, expect)
          << c.exclude << " " << c.s << ": " << s;
    }
  }
}

}  // namespace
