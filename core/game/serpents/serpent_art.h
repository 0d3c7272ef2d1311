// SPDX-License-Identifier: MIT
// The serpent pictures of both colour sets: 18 of the player kind and 24 of the enemy kind in
// each set, in the entry order of player_sprites and enemy_sprites.
//
// Every part (head, body, egg tail) is drawn once, as the 8 x 8 pixel shape it has when the
// serpent moves left, front on the left. All six pictures of the part are derived from that
// shape, so their blank margins hold by construction:
//
//   left           8 x 12, shape in columns 0..7, 8..11 blank
//   left shifted   the same moved 2 pixels right: 0,1 and 10,11 blank
//   right          mirror of left shifted: 0,1 and 10,11 blank
//   right shifted  mirror of left: 0..3 blank
//   up             10 x 8, the shape turned upright (front on top), rows 8,9 blank
//   down           up upside down: rows 0,1 blank
//
// Segments follow each other 8 pixels apart, so the 8 x 8 shapes of a straight serpent touch
// without overlapping; the blank strips wipe the 2 pixels a step leaves behind. A body drawn
// left shifted has its first byte ORed and one drawn right has its last byte ORed: that byte
// holds the 2 blank pixels that keep the segment in front, and the 2 front pixels of the shape.
// Those front pixels are only colours of the kind's own body (2 and 3 for the player, 1 and 3
// for the enemies), which ORed over one another stay colours of that body.
//
// Set A goes with palette 0 and is rounded; set B goes with palette 1 and is blockier, with
// heavier front arcs.
#pragma once

#include <array>
#include <cstdint>

#include "core/services/pixel_art.h"
#include "core/services/services.h"

// One part seen moving left.
using SegmentShape = Picture<8, 8>;
using UprightRecord = std::array<std::uint8_t, 2 + 10 * 2>;
using LyingRecord = std::array<std::uint8_t, 2 + 8 * 3>;

struct SegmentPictures {
  UprightRecord up, down;
  LyingRecord left, left_shifted, right, right_shifted;
};

constexpr SegmentPictures segment_pictures(const SegmentShape& front_left) {
  const auto left = place<8, 12>(front_left, 0, 0);
  const auto left_shifted = shift(left, 2);
  const auto up = place<10, 8>(transpose(front_left), 0, 0);
  return {sprite_record(up),
          sprite_record(flip(up)),
          sprite_record(left),
          sprite_record(left_shifted),
          sprite_record(mirror(left_shifted)),
          sprite_record(mirror(left))};
}

// The solid enemy body with the 2 x 2 hole punched in its centre.
constexpr SegmentShape with_hole(const SegmentShape& solid) {
  SegmentShape s = solid;
  for (int r = 3; r <= 4; ++r)
    for (int c = 3; c <= 4; ++c) s.set(r, c, 0);
  return s;
}

// --- Set A (palette 0: green, red, brown) ---

// Rounded head narrowing to the front, eyes and cheek marks.
inline constexpr SegmentShape PLAYER_HEAD_A = picture<8, 8>({
    "....222.",
    "..222322",
    ".2332222",
    "22222222",
    "22222222",
    ".2332222",
    "..222322",
    "....222.",
});
// Disc with a front arc and a centre dot.
inline constexpr SegmentShape PLAYER_BODY_A = picture<8, 8>({
    "..3222..",
    ".322222.",
    "32222222",
    "32233222",
    "32233222",
    "32222222",
    ".322222.",
    "..3222..",
});
// The disc carrying an egg: a large core in place of the dot.
inline constexpr SegmentShape PLAYER_EGG_TAIL_A = picture<8, 8>({
    "..3222..",
    ".322222.",
    "32233222",
    "32333322",
    "32333322",
    "32233222",
    ".322222.",
    "..3222..",
});
// A sharper head than the player's, red eyes.
inline constexpr SegmentShape ENEMY_HEAD_A = picture<8, 8>({
    "....111.",
    "..111111",
    ".2211111",
    "11111111",
    "11111111",
    ".2211111",
    "..111111",
    "....111.",
});
inline constexpr SegmentShape ENEMY_SOLID_BODY_A = picture<8, 8>({
    "..3111..",
    ".311111.",
    "31111111",
    "31111111",
    "31111111",
    "31111111",
    ".311111.",
    "..3111..",
});
inline constexpr SegmentShape ENEMY_EGG_TAIL_A = picture<8, 8>({
    "..1111..",
    ".111111.",
    "11133111",
    "11333311",
    "11333311",
    "11133111",
    ".111111.",
    "..1111..",
});

// --- Set B (palette 1: cyan, magenta, white) ---

inline constexpr SegmentShape PLAYER_HEAD_B = picture<8, 8>({
    "...22222",
    "..222232",
    ".2332222",
    "22222222",
    "22222222",
    ".2332222",
    "..222232",
    "...22222",
});
inline constexpr SegmentShape PLAYER_BODY_B = picture<8, 8>({
    ".332222.",
    "33222222",
    "33222222",
    "33233222",
    "33233222",
    "33222222",
    "33222222",
    ".332222.",
});
inline constexpr SegmentShape PLAYER_EGG_TAIL_B = picture<8, 8>({
    ".322222.",
    "32222222",
    "32333322",
    "32333322",
    "32333322",
    "32333322",
    "32222222",
    ".322222.",
});
inline constexpr SegmentShape ENEMY_HEAD_B = picture<8, 8>({
    "....111.",
    "..221111",
    ".1221111",
    "11111111",
    "11111111",
    ".1221111",
    "..221111",
    "....111.",
});
inline constexpr SegmentShape ENEMY_SOLID_BODY_B = picture<8, 8>({
    ".331111.",
    "33111111",
    "33111111",
    "33111111",
    "33111111",
    "33111111",
    "33111111",
    ".331111.",
});
inline constexpr SegmentShape ENEMY_EGG_TAIL_B = picture<8, 8>({
    ".111111.",
    "11111111",
    "11333311",
    "11333311",
    "11333311",
    "11333311",
    "11111111",
    ".111111.",
});

// --- The records ---

inline constexpr SegmentPictures PLAYER_HEAD_A_PICTURES = segment_pictures(PLAYER_HEAD_A);
inline constexpr SegmentPictures PLAYER_BODY_A_PICTURES = segment_pictures(PLAYER_BODY_A);
inline constexpr SegmentPictures PLAYER_EGG_TAIL_A_PICTURES = segment_pictures(PLAYER_EGG_TAIL_A);
inline constexpr SegmentPictures ENEMY_HEAD_A_PICTURES = segment_pictures(ENEMY_HEAD_A);
inline constexpr SegmentPictures ENEMY_HOLLOW_BODY_A_PICTURES =
    segment_pictures(with_hole(ENEMY_SOLID_BODY_A));
inline constexpr SegmentPictures ENEMY_SOLID_BODY_A_PICTURES = segment_pictures(ENEMY_SOLID_BODY_A);
inline constexpr SegmentPictures ENEMY_EGG_TAIL_A_PICTURES = segment_pictures(ENEMY_EGG_TAIL_A);
// Set A's enemy head facing left in the plain phase is only the shape: its blank columns
// 8..11 are left out, 8 rows by 2 bytes.
inline constexpr std::array<std::uint8_t, 2 + 8 * 2> ENEMY_HEAD_LEFT_A =
    sprite_record(ENEMY_HEAD_A);

inline constexpr SegmentPictures PLAYER_HEAD_B_PICTURES = segment_pictures(PLAYER_HEAD_B);
inline constexpr SegmentPictures PLAYER_BODY_B_PICTURES = segment_pictures(PLAYER_BODY_B);
inline constexpr SegmentPictures PLAYER_EGG_TAIL_B_PICTURES = segment_pictures(PLAYER_EGG_TAIL_B);
inline constexpr SegmentPictures ENEMY_HEAD_B_PICTURES = segment_pictures(ENEMY_HEAD_B);
inline constexpr SegmentPictures ENEMY_HOLLOW_BODY_B_PICTURES =
    segment_pictures(with_hole(ENEMY_SOLID_BODY_B));
inline constexpr SegmentPictures ENEMY_SOLID_BODY_B_PICTURES = segment_pictures(ENEMY_SOLID_BODY_B);
inline constexpr SegmentPictures ENEMY_EGG_TAIL_B_PICTURES = segment_pictures(ENEMY_EGG_TAIL_B);

// --- The pointer tables, in the order the serpent drawing looks them up ---

constexpr std::array<Sprite, 18> player_sprite_table(const SegmentPictures& head,
                                                     const SegmentPictures& body,
                                                     const SegmentPictures& egg_tail) {
  return {head.up.data(),
          head.down.data(),
          head.left_shifted.data(),
          head.right.data(),
          head.left.data(),
          head.right_shifted.data(),
          body.up.data(),
          body.down.data(),
          body.left.data(),
          body.right.data(),
          body.left_shifted.data(),
          body.right_shifted.data(),
          egg_tail.up.data(),
          egg_tail.down.data(),
          egg_tail.left.data(),
          egg_tail.right.data(),
          egg_tail.left_shifted.data(),
          egg_tail.right_shifted.data()};
}

constexpr std::array<Sprite, 24> enemy_sprite_table(const SegmentPictures& head, Sprite head_left,
                                                    const SegmentPictures& hollow,
                                                    const SegmentPictures& solid,
                                                    const SegmentPictures& egg_tail) {
  return {head.up.data(),           head.down.data(),
          head.left_shifted.data(), head_left,
          head.right.data(),        head.right_shifted.data(),
          hollow.up.data(),         hollow.down.data(),
          hollow.left.data(),       hollow.left_shifted.data(),
          hollow.right.data(),      hollow.right_shifted.data(),
          solid.up.data(),          solid.down.data(),
          solid.left.data(),        solid.left_shifted.data(),
          solid.right.data(),       solid.right_shifted.data(),
          egg_tail.up.data(),       egg_tail.down.data(),
          egg_tail.left.data(),     egg_tail.left_shifted.data(),
          egg_tail.right.data(),    egg_tail.right_shifted.data()};
}

struct SerpentSpriteSet {
  std::array<Sprite, 18> player;
  std::array<Sprite, 24> enemy;
};

// Index 0 is set A, 1 is set B.
inline constexpr std::array<SerpentSpriteSet, 2> SERPENT_SETS = {{
    {player_sprite_table(PLAYER_HEAD_A_PICTURES, PLAYER_BODY_A_PICTURES,
                         PLAYER_EGG_TAIL_A_PICTURES),
     enemy_sprite_table(ENEMY_HEAD_A_PICTURES, ENEMY_HEAD_LEFT_A.data(),
                        ENEMY_HOLLOW_BODY_A_PICTURES, ENEMY_SOLID_BODY_A_PICTURES,
                        ENEMY_EGG_TAIL_A_PICTURES)},
    {player_sprite_table(PLAYER_HEAD_B_PICTURES, PLAYER_BODY_B_PICTURES,
                         PLAYER_EGG_TAIL_B_PICTURES),
     enemy_sprite_table(ENEMY_HEAD_B_PICTURES, ENEMY_HEAD_B_PICTURES.left.data(),
                        ENEMY_HOLLOW_BODY_B_PICTURES, ENEMY_SOLID_BODY_B_PICTURES,
                        ENEMY_EGG_TAIL_B_PICTURES)},
}};
