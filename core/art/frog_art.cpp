// SPDX-License-Identifier: MIT
#include "core/art/frog_art.h"

namespace {

// Index of the frame in a slide's table. A letter that is not a direction gets the frames
// facing up and a frame out of range the nearest one, so a caller never reads past a table.
int slide_index(std::uint8_t dir, int frame) {
  int d = 0;
  for (int i = 0; i < 4; ++i)
    if (FROG_DIRS[i] == dir) d = i;
  const int last = frog_slide_frames(FROG_DIRS[d]) - 1;
  return FROG_SLIDE_FIRST[d] + (frame < 0 ? 0 : frame > last ? last : frame);
}

}  // namespace

Sprite frog_come_in_frame(int set, std::uint8_t dir, int frame) {
  return FROG_COME_IN[set ? 1 : 0][slide_index(dir, frame)].data();
}

Sprite frog_go_out_frame(int set, std::uint8_t dir, int frame) {
  return FROG_GO_OUT[set ? 1 : 0][slide_index(dir, frame)].data();
}
