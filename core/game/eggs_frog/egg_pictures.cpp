// SPDX-License-Identifier: MIT
#include "core/game/eggs_frog/egg_pictures.h"

#include "core/game/eggs_frog/eggs_frog.h"

// Exposes the splat records as sprite pointers, the last doubling as the eraser.
const Sprite BLANK_10x3 = splat_frame_records[5].data();
// Indexed by 6 minus the frames left, so count 1 ends on blank frame 5.
const std::array<Sprite, 6> splat_frames = {
    splat_frame_records[0].data(), splat_frame_records[1].data(), splat_frame_records[2].data(),
    splat_frame_records[3].data(), splat_frame_records[4].data(), splat_frame_records[5].data()};
