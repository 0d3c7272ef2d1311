// SPDX-License-Identifier: MIT
// Drawing a serpent from its ring: the head from the newest entry, then each segment four
// steps further back. Nothing is erased separately: every picture carries a blank margin on
// its trailing side, so a redraw after a step wipes the strip just left; where that margin
// would wipe the segment in front, its edge byte is merged instead.
#include "core/game/game.h"

namespace {

// Where a picture of each direction and phase sits within its group of six entries. The two
// kinds order their sideways pictures differently.
enum Facing { UP, DOWN, LEFT, LEFT_SHIFTED, RIGHT, RIGHT_SHIFTED, NONE };

constexpr int PLAYER_HEAD[6] = {0, 1, 4, 2, 3, 5};
constexpr int ENEMY_HEAD[6] = {0, 1, 3, 2, 4, 5};
constexpr int PLAYER_GROUP[6] = {0, 1, 2, 4, 3, 5};  // body 6.., egg tail 12..
constexpr int ENEMY_GROUP[6] = {0, 1, 2, 3, 4, 5};   // hollow 6.., solid 12.., egg tail 18..

constexpr Facing facing(std::uint8_t dir, int x) {
  bool shifted = (x & 2) != 0;
  switch (dir) {
    case DIR_UP: return UP;
    case DIR_DOWN: return DOWN;
    case DIR_LEFT: return shifted ? LEFT_SHIFTED : LEFT;
    case DIR_RIGHT: return shifted ? RIGHT_SHIFTED : RIGHT;
    default: return NONE;
  }
}

// Segments keep the segment in front of them whole: the left shifted picture's leading byte
// and the right plain picture's leading byte are merged. In the order of Facing.
constexpr SpriteMerge SEGMENT_MERGE[6] = {
    SpriteMerge::none,  SpriteMerge::none, SpriteMerge::none,
    SpriteMerge::first, SpriteMerge::last, SpriteMerge::none,
};

void draw_segment(Game& g, Sprite sprite, Facing f, std::int16_t anchor) {
  if (sprite) blit_merged(g.m, sprite, std::uint16_t(anchor), SEGMENT_MERGE[f]);
}

// The six pictures of one part of serpent s's kind, from entry `group_start` on, by facing;
// chosen once for a whole serpent.
struct PartPictures {
  const Sprite* group;
  const int* order;
  Sprite of(Facing f) const { return group[order[f]]; }
};

PartPictures pictures_of(const Game& g, int s, int group_start) {
  if (is_player_kind(s)) return {g.sprites.player_sprites.data() + group_start, PLAYER_GROUP};
  return {g.sprites.enemy_sprites.data() + group_start, ENEMY_GROUP};
}

// First entry of the body pictures serpent s shows now: an enemy at least as long as the
// player is hollow, a shorter one solid.
int body_group(const Game& g, int s) {
  if (is_player_kind(s)) return 6;
  return g.serpents.serpent_length[std::size_t(s)] >= g.serpents.serpent_length[0] ? 6 : 12;
}

}  // namespace

void draw_egg_tail(Game& g, int s, int e, std::int16_t anchor) {
  const SerpentTable& t = g.serpents;
  Facing f =
      facing(t.ring_dir[std::size_t(s)][std::size_t(e)], t.ring_x[std::size_t(s)][std::size_t(e)]);
  if (f == NONE) return;
  draw_segment(g, pictures_of(g, s, is_player_kind(s) ? 12 : 18).of(f), f, anchor);
}

void draw_serpent(Game& g, int s) {
  const SerpentTable& t = g.serpents;
  const auto i = std::size_t(s);
  const int head = t.serpent_head[i];
  const int length = t.serpent_length[i];
  const bool player = is_player_kind(s);

  Facing f = facing(t.serpent_dir[i], t.serpent_x[i]);
  if (f != NONE) {
    Sprite sprite = player ? g.sprites.player_sprites[std::size_t(PLAYER_HEAD[f])]
                           : g.sprites.enemy_sprites[std::size_t(ENEMY_HEAD[f])];
    if (sprite) blit_copy(g.m, sprite, std::uint16_t(t.ring_screen[i][std::size_t(head)]));
  }
  if (length == 1) return;

  const PartPictures body = pictures_of(g, s, body_group(g, s));
  int e = head;
  for (int k = 1; k <= length - 2; ++k) {
    e = ring_behind(e);
    Facing sf = facing(t.ring_dir[i][std::size_t(e)], t.ring_x[i][std::size_t(e)]);
    if (sf != NONE) draw_segment(g, body.of(sf), sf, t.ring_screen[i][std::size_t(e)]);
  }
  // The tail, k = length - 1. A serpent whose last segment has gone (length 0) still shows a
  // tail, from the entry 24 steps back that the ring arithmetic gives for k = -1.
  e = length >= 2 ? ring_behind(e) : ring_entry(head, length - 1);
  std::int16_t anchor = t.ring_screen[i][std::size_t(e)];
  if (g.eggs.plain_tail[i] == 0) {
    draw_egg_tail(g, s, e, anchor);
    return;
  }
  Facing tf = facing(t.ring_dir[i][std::size_t(e)], t.ring_x[i][std::size_t(e)]);
  if (tf != NONE) draw_segment(g, body.of(tf), tf, anchor);
}

void redraw_serpents(Game& g, int exclude, int s) {
  const SerpentTable& t = g.serpents;
  if (t.serpent_alive[0] && t.serpent_dying[0] == 0 && (exclude == 0 || s != 0)) draw_serpent(g, 0);
  for (int d = 3; d <= 5; ++d) {
    auto i = std::size_t(d);
    if (t.serpent_alive[i] && t.serpent_dying[i] == 0 && (exclude == 0 || s != d))
      draw_serpent(g, d);
  }
}
