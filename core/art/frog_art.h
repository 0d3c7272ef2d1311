// SPDX-License-Identifier: MIT
// The frog's pictures: 16 x 12 pixels (12 rows of 4 bytes), mostly colour 1 with eyes of
// colour 3, resting and facing up, down, left and right, in both colour sets, and the frames
// in which it slides into its first cell and out of the maze.
#pragma once

#include <array>
#include <cstdint>

#include "core/services/directions.h"
#include "core/services/pixel_art.h"
#include "core/services/services.h"

// Facing up in set A, byte for byte as the game has always drawn it.
inline constexpr std::array<std::uint8_t, 48> FROG_A_UP_BYTES = {
    0x00, 0x05, 0x00, 0x00, 0x00, 0x55, 0x50, 0x00, 0x03, 0xD5, 0x7C, 0x00, 0x43, 0xD5, 0x7C, 0x10,
    0x50, 0x55, 0x50, 0x50, 0x15, 0x55, 0x55, 0x40, 0x05, 0x55, 0x55, 0x00, 0x40, 0x55, 0x50, 0x10,
    0x54, 0x15, 0x41, 0x50, 0x15, 0x55, 0x55, 0x40, 0x05, 0x55, 0x55, 0x00, 0x00, 0x50, 0x50, 0x00};

using FrogPicture = Picture<12, 16>;

inline constexpr FrogPicture FROG_A_UP = from_bytes<12, 16>(FROG_A_UP_BYTES);
// The same frog lying sideways, nose to the left. (Turning the upright frog would need 14
// rows; this one is drawn to fit 12.)
inline constexpr FrogPicture FROG_A_LEFT = picture<12, 16>({
    "....11...11.....",
    ".....111..11....",
    "...33.111..111..",
    "..13311111.1111.",
    "..1111111111111.",
    ".1111111111111..",
    ".1111111111111..",
    "..1111111111111.",
    "..13311111.1111.",
    "...33.111..111..",
    ".....111..11....",
    "....11...11.....",
});

// Set B: the same frog, blockier.
inline constexpr FrogPicture FROG_B_UP = picture<12, 16>({
    ".....1111.......",
    "...33111133.....",
    "...33111133.....",
    "11...1111...11..",
    "11..111111..11..",
    ".111111111111...",
    "...11111111.....",
    "11...1111...11..",
    "11..111111..11..",
    ".111111111111...",
    "..1111111111....",
    "..111....111....",
});
inline constexpr FrogPicture FROG_B_LEFT = picture<12, 16>({
    "....11..11......",
    "....111.111.....",
    "..33..11..11111.",
    "..33.111.111111.",
    ".111111111111...",
    ".111111111111...",
    ".111111111111...",
    ".111111111111...",
    "..33.111.111111.",
    "..33..11..11111.",
    "....111.111.....",
    "....11..11......",
});

// Resting frogs in the order of frog_sprites: up, down, left, right.
constexpr std::array<FrogPicture, 4> frog_facings(const FrogPicture& up, const FrogPicture& left) {
  return {up, flip(up), left, mirror(left)};
}
// Index 0 is set A, 1 is set B.
inline constexpr std::array<std::array<FrogPicture, 4>, 2> FROG_RESTING = {
    frog_facings(FROG_A_UP, FROG_A_LEFT), frog_facings(FROG_B_UP, FROG_B_LEFT)};

using FrogRecord = std::array<std::uint8_t, 2 + 48>;

template <std::size_t N>
constexpr std::array<FrogRecord, N> frog_records(const std::array<FrogPicture, N>& pictures) {
  std::array<FrogRecord, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = sprite_record(pictures[i]);
  return out;
}

inline constexpr std::array<FrogRecord, 4> FROG_SET_A = frog_records(FROG_RESTING[0]);
inline constexpr std::array<FrogRecord, 4> FROG_SET_B = frog_records(FROG_RESTING[1]);

// --- Sliding in and out ---
//
// Each frame of a slide is the resting frog of that direction moved within its box and cut
// off at the box's edge; a frame moves it one step (3 rows upright, 2 pixels sideways):
//
//   come in, frame f: the frog lies (count - f) steps back from its resting place, toward the
//     side it comes from (behind it), so only its front shows. Upright (count 3) frame 0 shows
//     3 rows, frame 2 shows 9; sideways (count 6) frame 0 shows 4 pixel columns, frame 5
//     shows 14. The resting frog follows as the last step.
//   go out, frame f: the frog lies (f + 1) steps on from its resting place, toward the side
//     it leaves by. Upright frame 0 shows 9 rows, frame 2 shows 3; sideways frame 0 shows 14
//     columns, frame 5 shows 4. Nothing follows: the next step erases it.
//
// So the frog moving up comes in from the bottom of its box, nose first, and one going
// out up leaves by the top.

inline constexpr int FROG_ROW_STEP = 3;
inline constexpr int FROG_COLUMN_STEP = 2;

constexpr bool frog_upright(std::uint8_t dir) { return dir == DIR_UP || dir == DIR_DOWN; }
constexpr int frog_slide_frames(std::uint8_t dir) { return frog_upright(dir) ? 3 : 6; }

// The picture moved `by` pixels toward `side`.
constexpr FrogPicture frog_moved(const FrogPicture& p, std::uint8_t side, int by) {
  switch (side) {
    case DIR_UP: return shift(p, 0, -by);
    case DIR_DOWN: return shift(p, 0, by);
    case DIR_LEFT: return shift(p, -by, 0);
    default: return shift(p, by, 0);
  }
}

constexpr std::uint8_t frog_reverse(std::uint8_t dir) {
  return dir == DIR_UP     ? DIR_DOWN
         : dir == DIR_DOWN ? DIR_UP
         : dir == DIR_LEFT ? DIR_RIGHT
                           : DIR_LEFT;
}

constexpr int frog_step_pixels(std::uint8_t dir) {
  return frog_upright(dir) ? FROG_ROW_STEP : FROG_COLUMN_STEP;
}

constexpr FrogPicture frog_come_in_picture(const FrogPicture& resting, std::uint8_t dir,
                                           int frame) {
  return frog_moved(resting, frog_reverse(dir),
                    (frog_slide_frames(dir) - frame) * frog_step_pixels(dir));
}
constexpr FrogPicture frog_go_out_picture(const FrogPicture& resting, std::uint8_t dir, int frame) {
  return frog_moved(resting, dir, (frame + 1) * frog_step_pixels(dir));
}

// One slide's frames for all four directions: up 0..2, down 3..5, left 6..11, right 12..17.
inline constexpr std::array<std::uint8_t, 4> FROG_DIRS = {DIR_UP, DIR_DOWN, DIR_LEFT, DIR_RIGHT};
inline constexpr std::array<int, 4> FROG_SLIDE_FIRST = {0, 3, 6, 12};
inline constexpr int FROG_SLIDE_FRAMES = 18;

constexpr std::array<FrogPicture, FROG_SLIDE_FRAMES> frog_slides(
    const std::array<FrogPicture, 4>& resting, bool come_in) {
  std::array<FrogPicture, FROG_SLIDE_FRAMES> out{};
  for (int d = 0; d < 4; ++d)
    for (int f = 0; f < frog_slide_frames(FROG_DIRS[d]); ++f)
      out[FROG_SLIDE_FIRST[d] + f] = come_in ? frog_come_in_picture(resting[d], FROG_DIRS[d], f)
                                             : frog_go_out_picture(resting[d], FROG_DIRS[d], f);
  return out;
}

// [set][frame]
inline constexpr std::array<std::array<FrogRecord, FROG_SLIDE_FRAMES>, 2> FROG_COME_IN = {
    frog_records(frog_slides(FROG_RESTING[0], true)),
    frog_records(frog_slides(FROG_RESTING[1], true))};
inline constexpr std::array<std::array<FrogRecord, FROG_SLIDE_FRAMES>, 2> FROG_GO_OUT = {
    frog_records(frog_slides(FROG_RESTING[0], false)),
    frog_records(frog_slides(FROG_RESTING[1], false))};

// The frog sliding into its first cell (come in) or out of the maze (go out), facing dir:
// frames 0..2 upright, 0..5 sideways; set 0 is A, 1 is B.
Sprite frog_come_in_frame(int set, std::uint8_t dir, int frame);
Sprite frog_go_out_frame(int set, std::uint8_t dir, int frame);
