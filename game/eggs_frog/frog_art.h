// The frog's pictures: 16 x 12 pixels (12 rows of 4 bytes), mostly colour 1 with eyes of
// colour 3, resting and facing up, down, left and right, in both colour sets.
#pragma once

#include <array>
#include <cstdint>

#include "services/pixel_art.h"
#include "services/services.h"

// Facing up in set A, byte for byte as the game has always drawn it.
inline constexpr std::array<std::uint8_t, 48> FROG_A_UP_BYTES = {
    0x00, 0x05, 0x00, 0x00, 0x00, 0x55, 0x50, 0x00, 0x03, 0xD5, 0x7C, 0x00, 0x43, 0xD5, 0x7C, 0x10,
    0x50, 0x55, 0x50, 0x50, 0x15, 0x55, 0x55, 0x40, 0x05, 0x55, 0x55, 0x00, 0x40, 0x55, 0x50, 0x10,
    0x54, 0x15, 0x41, 0x50, 0x15, 0x55, 0x55, 0x40, 0x05, 0x55, 0x55, 0x00, 0x00, 0x50, 0x50, 0x00};

inline constexpr Picture<12, 16> FROG_A_UP = from_bytes<12, 16>(FROG_A_UP_BYTES);

using FrogRecord = std::array<std::uint8_t, 2 + 48>;

// Resting frogs in the order of frog_sprites: up, down, left, right. (The other three
// directions are drawn by the art of the colour sets; until then they show the frog facing up.)
inline constexpr std::array<FrogRecord, 4> FROG_SET_A = {
    sprite_record(FROG_A_UP), sprite_record(FROG_A_UP), sprite_record(FROG_A_UP), sprite_record(FROG_A_UP)};
inline constexpr std::array<FrogRecord, 4> FROG_SET_B = FROG_SET_A;

// The frog sliding into its first cell (come in) or out of the maze (go out), facing dir
// ('a', 'z', 'k', 'l'): frames 0..2 upright, 0..5 sideways; set 0 is A, 1 is B.
Sprite frog_come_in_frame(int set, std::uint8_t dir, int frame);
Sprite frog_go_out_frame(int set, std::uint8_t dir, int frame);
