// SPDX-License-Identifier: MIT
// The six serpents of the title screen: each crawls round its own closed path, growing at
// every corner and every lap until it is long enough to cover its letters.
#include <array>

#include "core/title/title.h"
#include "core/title/title_paths.h"

namespace {

// Segment pictures, byte for byte. The sideways pairs are the same segment two pixels apart;
// the offset moves one byte at every second sideways step.
constexpr std::array<std::uint8_t, 2 + 14> UP = {7,    2,    0x0A, 0xA0, 0xFA, 0xAF, 0xAB, 0xEA,
                                                 0xAA, 0xAA, 0x0A, 0xA0, 0x00, 0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 2 + 14> DOWN = {7,    2,    0x00, 0x00, 0x00, 0x00, 0x0A, 0xA0,
                                                   0xAA, 0xAA, 0xAB, 0xEA, 0xFA, 0xAF, 0x0A, 0xA0};
constexpr std::array<std::uint8_t, 2 + 15> RIGHT_ODD = {
    5, 3, 0x00, 0xAF, 0x00, 0x0A, 0xAA, 0xA0, 0x0A, 0xFA, 0xA0, 0x0A, 0xAA, 0xA0, 0x00, 0xAF, 0x00};
constexpr std::array<std::uint8_t, 2 + 15> RIGHT_EVEN = {
    5, 3, 0x00, 0x0A, 0xF0, 0x00, 0xAA, 0xAA, 0x00, 0xAF, 0xAA, 0x00, 0xAA, 0xAA, 0x00, 0x0A, 0xF0};
constexpr std::array<std::uint8_t, 2 + 15> LEFT_ODD = {
    5, 3, 0x00, 0xFA, 0x00, 0x0A, 0xAA, 0xA0, 0x0A, 0xAF, 0xA0, 0x0A, 0xAA, 0xA0, 0x00, 0xFA, 0x00};
constexpr std::array<std::uint8_t, 2 + 15> LEFT_EVEN = {
    5, 3, 0x0F, 0xA0, 0x00, 0xAA, 0xAA, 0x00, 0xAA, 0xFA, 0x00, 0xAA, 0xAA, 0x00, 0x0F, 0xA0, 0x00};

constexpr int SEGMENT_STEPS = 4;  // steps between the heads of neighbouring segments

// Each picture, where it sits from the anchor of the picture before it, and how it is
// copied: the left even picture's leading byte and the right odd picture's are merged, so
// that a segment keeps the one in front of it whole.
struct Look {
  Sprite picture;
  int shift;
  SpriteMerge merge;
};
enum LookIndex {
  LOOK_UP,
  LOOK_DOWN,
  LOOK_LEFT_EVEN,
  LOOK_LEFT_ODD,
  LOOK_RIGHT_EVEN,
  LOOK_RIGHT_ODD
};
constexpr Look LOOKS[6] = {
    {UP.data(), -TWO_ROWS, SpriteMerge::none}, {DOWN.data(), TWO_ROWS, SpriteMerge::none},
    {LEFT_EVEN.data(), 0, SpriteMerge::first}, {LEFT_ODD.data(), -1, SpriteMerge::none},
    {RIGHT_EVEN.data(), 0, SpriteMerge::none}, {RIGHT_ODD.data(), 1, SpriteMerge::last},
};

// By direction: how a step moves the sideways phase, and the looks of an even and an odd
// phase after it.
struct Heading {
  std::uint8_t dir;
  int phase_step;
  LookIndex even, odd;
};
constexpr Heading HEADINGS[4] = {
    {TITLE_RIGHT, 2, LOOK_RIGHT_EVEN, LOOK_RIGHT_ODD},
    {TITLE_LEFT, -2, LOOK_LEFT_EVEN, LOOK_LEFT_ODD},
    {TITLE_DOWN, 0, LOOK_DOWN, LOOK_DOWN},
    {TITLE_UP, 0, LOOK_UP, LOOK_UP},  // also any other letter
};

const Heading& heading_of(std::uint8_t dir) {
  for (const Heading& h : HEADINGS)
    if (h.dir == dir) return h;
  return HEADINGS[3];
}

SpriteMerge merge_of(Sprite picture) {
  for (const Look& l : LOOKS)
    if (l.picture == picture) return l.merge;
  return SpriteMerge::none;
}

}  // namespace

const Sprite ts_up = UP.data();
const Sprite ts_down = DOWN.data();
const Sprite ts_right_odd = RIGHT_ODD.data();
const Sprite ts_right_even = RIGHT_EVEN.data();
const Sprite ts_left_odd = LEFT_ODD.data();
const Sprite ts_left_even = LEFT_EVEN.data();

const std::array<TitlePath, TITLE_SERPENTS> title_paths = TITLE_PATHS;

void set_up_title_serpents(Title& t) {
  TitleSerpents& ts = t.serpents;
  for (int i = 0; i < TITLE_SERPENTS; ++i) {
    ts.ts_leg[i] = 0;
    ts.ts_head[i] = std::int16_t(SEGMENT_STEPS * (ts.ts_length[i] - 1));
    ts.ts_dir[i] = std::uint8_t(ts.ts_path[i]->dir[0]);
    const int head = ts.ts_head[i];
    ts.ts_ring_sprite[i][head] = ts_right_even;
    ts.ts_ring_screen[i][head] = ts.ts_start[i];
    for (int e = head - 1; e >= 0; --e) {
      ts.ts_ring_screen[i][e] = ts.ts_ring_screen[i][head];
      ts.ts_ring_sprite[i][e] = ts.ts_ring_sprite[i][head];
    }
  }
}

void advance_title_serpent(Title& t, int i) {
  TitleSerpents& ts = t.serpents;
  draw_title_serpent(t, i);
  const TitlePath& path = *ts.ts_path[i];
  ++ts.ts_leg_steps[i];
  if (ts.ts_leg_steps[i] != path.steps[ts.ts_leg[i]]) return;

  ++ts.ts_leg[i];
  if (ts.ts_leg[i] == path.legs) {  // back at the start: a lap done
    ts.ts_leg[i] = 0;
    std::int16_t& len = ts.ts_length[i];
    if (len < ts.ts_target[i]) {
      if (len < 4)
        len = std::int16_t(len + 2);
      else if (len < 16)
        len = std::int16_t(len + 3);
      else if (len < 30)
        len = std::int16_t(len + 4);
      else
        len = ts.ts_target[i];
    }
  }
  if (ts.ts_length[i] > 4 &&
      ts.ts_length[i] < ts.ts_target[i])  // every corner, once grown a little
    ts.ts_length[i] = std::int16_t(ts.ts_length[i] + 2);
  ts.ts_leg_steps[i] = 0;
  const std::uint8_t next = std::uint8_t(path.dir[ts.ts_leg[i]]);
  title_turn(t, i, next);
  ts.ts_dir[i] = next;
}

void draw_title_serpent(Title& t, int i) {
  TitleSerpents& ts = t.serpents;
  int o = ts.ts_ring_screen[i][ts.ts_head[i]];
  const Heading& h = heading_of(ts.ts_dir[i]);
  ts.ts_phase[i] = std::int16_t(ts.ts_phase[i] + h.phase_step);
  const Look& look = LOOKS[(ts.ts_phase[i] & 2) ? h.odd : h.even];
  const Sprite picture = look.picture;
  o += look.shift;
  if (ts.ts_turn[i] != 0) {
    o += ts.ts_turn[i];
    ts.ts_turn[i] = 0;
  }
  const int head = (ts.ts_head[i] + 1) % TITLE_RING_SIZE;
  ts.ts_head[i] = std::int16_t(head);
  ts.ts_ring_screen[i][head] = std::int16_t(o);
  ts.ts_ring_sprite[i][head] = picture;

  for (int k = 0; k < ts.ts_length[i]; ++k) {
    // A length past the ring still lands on an entry: take the index modulo the ring.
    int e = (head - SEGMENT_STEPS * k) % TITLE_RING_SIZE;
    if (e < 0) e += TITLE_RING_SIZE;
    Sprite s = ts.ts_ring_sprite[i][e];
    if (s == nullptr) continue;  // never written: nothing there yet
    blit_merged(t.m, s, std::uint16_t(ts.ts_ring_screen[i][e]), merge_of(s));
  }
}

std::int16_t title_turn_offset(std::uint8_t old_dir, std::uint8_t new_dir) {
  if (new_dir == old_dir) return 0;
  // Rows: the new direction; columns: the old one, in the order u, d, l, r.
  constexpr std::int16_t TABLE[4][4] = {
      /* l */ {0, TWO_ROWS, 0, 1},
      /* r */ {-1, TWO_ROWS - 1, -1, 0},
      /* u */ {0, TWO_ROWS, 0, 1},
      /* d */ {-TWO_ROWS, 0, -TWO_ROWS, 1 - TWO_ROWS},
  };
  auto column = [](std::uint8_t d) {
    return d == TITLE_UP ? 0 : d == TITLE_DOWN ? 1 : d == TITLE_LEFT ? 2 : 3;
  };
  const int row = new_dir == TITLE_LEFT    ? 0
                  : new_dir == TITLE_RIGHT ? 1
                  : new_dir == TITLE_UP    ? 2
                                           : 3;
  return TABLE[row][column(old_dir)];
}

void title_turn(Title& t, int i, std::uint8_t new_dir) {
  if (new_dir == t.serpents.ts_dir[i]) return;
  t.serpents.ts_turn[i] = title_turn_offset(t.serpents.ts_dir[i], new_dir);
}
