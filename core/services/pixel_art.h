// SPDX-License-Identifier: MIT
// Pictures as readable pixel rows, turned into sprite records at compile time.
//
//   constexpr auto egg = picture<3, 8>({
//       "..3333..",
//       ".333333.",
//       "..3333.."});
//   constexpr auto egg_sprite = sprite_record(egg);   // std::array: rows, bytes, pixel bytes
//
// '.' is colour 0, '1'..'3' the palette's colours. Variants are made by the transforms below
// (mirror, flip, turn upright, shift, place in a larger frame), so that a variant keeps its
// blank margins by construction.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

template <int R, int W>
struct Picture {
  static constexpr int rows = R;
  static constexpr int width = W;                   // pixels
  std::array<std::array<std::uint8_t, W>, R> px{};  // values 0..3

  constexpr int at(int r, int c) const { return px[r][c]; }
  constexpr void set(int r, int c, int v) { px[r][c] = std::uint8_t(v); }
};

// From string rows of exactly W characters each ('.', '0'..'3'); a wrong row fails to compile.
template <int R, int W>
constexpr Picture<R, W> picture(const char* const (&rows)[R]) {
  Picture<R, W> p;
  for (int r = 0; r < R; ++r) {
    int c = 0;
    for (; rows[r][c] != 0; ++c) {
      if (c >= W) throw std::logic_error("picture row too long");
      char ch = rows[r][c];
      if (ch == '.')
        p.px[r][c] = 0;
      else if (ch >= '0' && ch <= '3')
        p.px[r][c] = std::uint8_t(ch - '0');
      else
        throw std::logic_error("picture pixel must be '.' or 0..3");
    }
    if (c != W) throw std::logic_error("picture row too short");
  }
  return p;
}

// Left-right mirror.
template <int R, int W>
constexpr Picture<R, W> mirror(const Picture<R, W>& p) {
  Picture<R, W> q;
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < W; ++c) q.px[r][c] = p.px[r][W - 1 - c];
  return q;
}

// Upside down.
template <int R, int W>
constexpr Picture<R, W> flip(const Picture<R, W>& p) {
  Picture<R, W> q;
  for (int r = 0; r < R; ++r) q.px[r] = p.px[R - 1 - r];
  return q;
}

// Rows become columns: a picture lying left-right turned to stand up-down (a transpose, so
// what pointed left points up).
template <int R, int W>
constexpr Picture<W, R> transpose(const Picture<R, W>& p) {
  Picture<W, R> q;
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < W; ++c) q.px[c][r] = p.px[r][c];
  return q;
}

// Moves the content dx pixels right and dy down (negative: left, up) inside the same frame;
// what is pushed out is lost, what comes in is blank.
template <int R, int W>
constexpr Picture<R, W> shift(const Picture<R, W>& p, int dx, int dy = 0) {
  Picture<R, W> q;
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < W; ++c) {
      int sr = r - dy, sc = c - dx;
      if (sr >= 0 && sr < R && sc >= 0 && sc < W) q.px[r][c] = p.px[sr][sc];
    }
  return q;
}

// Places p with its top-left pixel at (left, top) of a blank R2 x W2 frame, cropping.
template <int R2, int W2, int R, int W>
constexpr Picture<R2, W2> place(const Picture<R, W>& p, int left, int top) {
  Picture<R2, W2> q;
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < W; ++c) {
      int tr = r + top, tc = c + left;
      if (tr >= 0 && tr < R2 && tc >= 0 && tc < W2) q.px[tr][tc] = p.px[r][c];
    }
  return q;
}

// Replaces colour `from` by `to`.
template <int R, int W>
constexpr Picture<R, W> recolour(const Picture<R, W>& p, int from, int to) {
  Picture<R, W> q = p;
  for (auto& row : q.px)
    for (auto& v : row)
      if (v == from) v = std::uint8_t(to);
  return q;
}

// Draws q over p where q is not blank.
template <int R, int W>
constexpr Picture<R, W> overlay(const Picture<R, W>& p, const Picture<R, W>& q) {
  Picture<R, W> out = p;
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < W; ++c)
      if (q.px[r][c]) out.px[r][c] = q.px[r][c];
  return out;
}

// The sprite record: rows, bytes per row, then four pixels a byte, leftmost in the top bits.
template <int R, int W>
constexpr std::array<std::uint8_t, 2 + R*(W / 4)> sprite_record(const Picture<R, W>& p) {
  static_assert(W % 4 == 0, "a sprite is a whole number of bytes wide");
  static_assert(R >= 1 && R <= 255 && W / 4 >= 1 && W / 4 <= 255);
  std::array<std::uint8_t, 2 + R*(W / 4)> rec{};
  rec[0] = std::uint8_t(R);
  rec[1] = std::uint8_t(W / 4);
  for (int r = 0; r < R; ++r)
    for (int b = 0; b < W / 4; ++b) {
      std::uint8_t v = 0;
      for (int k = 0; k < 4; ++k) v = std::uint8_t(v | (p.px[r][b * 4 + k] << (6 - 2 * k)));
      rec[2 + r * (W / 4) + b] = v;
    }
  return rec;
}

// The picture in a sprite record given as its bytes (for pictures given byte by byte).
template <int R, int W>
constexpr Picture<R, W> from_bytes(const std::array<std::uint8_t, R*(W / 4)>& bytes) {
  Picture<R, W> p;
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < W; ++c)
      p.px[r][c] = std::uint8_t((bytes[r * (W / 4) + c / 4] >> (6 - 2 * (c % 4))) & 3);
  return p;
}

// Pixel value at (row, column) of a sprite record, for tests and the sprite sheet.
inline int sprite_pixel(const std::uint8_t* sprite, int row, int column) {
  std::uint8_t b = sprite[2 + row * sprite[1] + column / 4];
  return (b >> (6 - 2 * (column % 4))) & 3;
}
