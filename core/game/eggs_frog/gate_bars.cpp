// SPDX-License-Identifier: MIT
// The doors and gates of the two nests: short bars of wall that open from the middle and
// close again while a serpent passes, and the side door of the player nest.
#include <algorithm>
#include <array>

#include "core/game/game.h"
#include "core/services/pixel_art.h"

namespace {

constexpr int FRAME_COUNT = 20;  // 0 closed, opening to 8, open 8..11, closing to 19

// The closed bar: 24 pixels on one row; the frame-line version is the same in colour 3.
constexpr auto CLOSED_BAR = picture<1, 24>({"222222222222222222222222"});

// Background pixels in the middle of bar frame k.
constexpr int bar_gap(int k) { return std::min({2 * k, 16, 2 * (19 - k)}); }

using BarRecord = std::array<std::uint8_t, 2 + 6>;

constexpr std::array<BarRecord, FRAME_COUNT> make_bar_frames(int colour) {
  std::array<BarRecord, FRAME_COUNT> frames{};
  for (int k = 0; k < FRAME_COUNT; ++k) {
    auto p = recolour(CLOSED_BAR, 2, colour);
    const int side = (24 - bar_gap(k)) / 2;
    for (int c = side; c < 24 - side; ++c) p.set(0, c, 0);
    frames[std::size_t(k)] = sprite_record(p);
  }
  return frames;
}

constexpr auto bar_frames_wall = make_bar_frames(2);
constexpr auto bar_frames_frame = make_bar_frames(3);
static_assert(bar_frames_wall[0] == BarRecord{1, 6, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA});
static_assert(bar_frames_wall[9] == BarRecord{1, 6, 0xAA, 0x00, 0x00, 0x00, 0x00, 0xAA});
static_assert(bar_frames_frame[19] == BarRecord{1, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});

// Upright wall pieces, one byte wide: the right wall of a cell is the rightmost pixel of its
// byte, the left wall of the next cell the leftmost pixel of the byte after it.
constexpr auto CLOSED_PIECE_RIGHT = picture<12, 4>({
    "...2",
    "...2",
    "...2",
    "...2",
    "...2",
    "...2",
    "...2",
    "...2",
    "...2",
    "...2",
    "...2",
    "...2",
});
constexpr auto CLOSED_PIECE_LEFT = mirror(CLOSED_PIECE_RIGHT);

// Background rows in the middle of side-door frame k: the door opens two rows at a time
// like the bars do, and keeps two rows of wall at each end when fully open.
constexpr int door_gap(int k) { return 2 * std::min({k / 2, 4, (19 - k) / 2}); }

using PieceRecord = std::array<std::uint8_t, 2 + 12>;

constexpr std::array<PieceRecord, FRAME_COUNT> make_door_frames(const Picture<12, 4>& closed) {
  std::array<PieceRecord, FRAME_COUNT> frames{};
  for (int k = 0; k < FRAME_COUNT; ++k) {
    auto p = closed;
    const int top = (12 - door_gap(k)) / 2;
    for (int r = top; r < 12 - top; ++r)
      for (int c = 0; c < 4; ++c) p.set(r, c, 0);
    frames[std::size_t(k)] = sprite_record(p);
  }
  return frames;
}

// Twenty consecutive 14-byte records per piece.
constexpr auto wall_piece_right_frames = make_door_frames(CLOSED_PIECE_RIGHT);
constexpr auto wall_piece_left_frames = make_door_frames(CLOSED_PIECE_LEFT);
static_assert(sizeof(wall_piece_right_frames) == FRAME_COUNT * 14);
static_assert(wall_piece_right_frames[0] == PieceRecord{12, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
static_assert(wall_piece_left_frames[19] == PieceRecord{12, 1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                                        0x80, 0x80, 0x80, 0x80, 0x80, 0x80});

constexpr std::uint16_t SIDE_DOOR_RIGHT = screen_offset(243, 185);  // row 10 column 9
constexpr std::uint16_t SIDE_DOOR_LEFT = screen_offset(244, 185);   // row 10 column 10

// From a bar's even row to the odd row above it: one row down into the odd bank, two back up.
constexpr std::uint16_t UPPER_ROW = screen_offset(0, 1) - TWO_ROWS;
static_assert(UPPER_ROW == 0x1FB0);

constexpr bool is_frame(int k) { return k >= 0 && k < FRAME_COUNT; }

// The upper row lies on a wall line; the lower one takes the frame colour from `frame_from`
// on, where the bottom frame line begins.
void draw_bar_coloured(Game& g, std::uint16_t p, int k, std::uint16_t frame_from) {
  blit_copy(g.m, bar_frames_wall[std::size_t(k)].data(), std::uint16_t(p + UPPER_ROW));
  const auto& lower = p < frame_from ? bar_frames_wall : bar_frames_frame;
  blit_copy(g.m, lower[std::size_t(k)].data(), p);
}

}  // namespace

const Sprite wall_piece_right = wall_piece_right_frames[0].data();
const Sprite wall_piece_left = wall_piece_left_frames[0].data();

// Frames outside 0..19 draw nothing.
void draw_bar(Game& g, std::uint16_t p, int k) {
  if (is_frame(k)) draw_bar_coloured(g, p, k, 0x1B58);
}

// Only the closing frames draw. The threshold sits higher than draw_bar's, so that the frog's
// repair of the wall along the top of row 10 stays in the wall colour; the bottom frame line
// is still past it.
void draw_closing_bar(Game& g, std::uint16_t p, int k) {
  if (k >= 11 && k <= 19) draw_bar_coloured(g, p, k, 0x1CE8);
}

void open_bar_slowly(Game& g, std::uint16_t p) {
  for (int k = 0; k <= 9; ++k) {
    draw_bar(g, p, k);
    delay(g, 2250);
  }
}

void close_gate_bars(Game& g) {
  draw_closing_bar(g, player_gate_bar, 19);
  draw_closing_bar(g, enemy_gate_bar, 19);
  draw_closing_bar(g, enemy_door_bar, 19);
}

// The door in the frame opens over the first ten enemy turns and stays open; each enemy's gate
// opens 17 turns after its release and closes over the last eight turns before it is out; the
// last one out takes the door with it.
void animate_enemy_entry_bars(Game& g, std::int16_t t) {
  const int c = g.state.current_serpent;
  const int s = g.serpents.release_tick[std::size_t(c)];
  const int e = s + release_gap_by_length[std::size_t(g.serpents.serpent_length[std::size_t(c)])];

  int k = 0;
  const bool door_opening = t <= 9;
  if (door_opening) k = t;
  bool gate = true;
  if (s + 17 <= t && t <= s + 26)
    k = t - s - 17;
  else if (e - 9 < t && t <= e)
    k = t - e + 20;
  else
    gate = false;
  const bool door_may_close = t >= g.state.all_released_tick - 9;

  if (door_opening) draw_bar(g, enemy_door_bar, k);
  if (gate && k >= 0 && k <= 19) draw_bar(g, enemy_gate_bar, k);
  if (door_may_close && k != 0) draw_closing_bar(g, enemy_door_bar, k);
}

void draw_side_door(Game& g, int k) {
  if (!is_frame(k)) return;
  blit_copy(g.m, wall_piece_right_frames[std::size_t(k)].data(), SIDE_DOOR_RIGHT);
  blit_copy(g.m, wall_piece_left_frames[std::size_t(k)].data(), SIDE_DOOR_LEFT);
}
