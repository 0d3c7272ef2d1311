// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstring>

#include "core/services/services.h"

namespace {

constexpr unsigned WRAP = SCREEN_BYTES - 1;
constexpr unsigned BANK = BANK_BYTES;

// Rows drawn downwards from `start` alternate between the two banks. While `rows` rows of
// `width` bytes stay clear of the banks' ends, every row lies whole inside its bank and two
// rows down is always TWO_ROWS further on, so the rows can be addressed directly instead of
// stepping with next_row's test.
bool inside_banks(unsigned start, int rows, int width) {
  return (start & (BANK - 1)) + unsigned(TWO_ROWS * (rows / 2) + width) < BANK;
}

// The row below the row of `width` bytes at `o`, anywhere: the bank is told by the offset just
// past the row, as the original loop tested it.
std::uint16_t row_after(std::uint16_t o, int width) {
  return std::uint16_t((std::uint16_t(o + width) & BANK) ? o - BANK + ROW_BYTES : o + BANK);
}

// The offset of the row below `start` when inside_banks holds.
unsigned row_below(unsigned start) {
  return (start & BANK) ? start + TWO_ROWS - BANK : start + BANK;
}

// The rows of a sprite, `width` bytes each (W when it is known at compile time: most sprites
// are two or three bytes wide, and copies of a known size compile to plain moves). Each row is
// copied whole; only the merged edge byte keeps what was under it.
template <int W, bool MERGE>
void blit_rows(std::uint8_t* screen, const std::uint8_t* p, std::uint16_t s, int rows, int width,
               int edge) {
  if constexpr (W > 0) width = W;
  if (inside_banks(s & WRAP, rows, width)) {
    // A row and the one below it at a time: they lie at the same place in the two banks.
    auto copy_row = [&](unsigned row, const std::uint8_t* q) {
      std::uint8_t under = MERGE ? screen[row + unsigned(edge)] : 0;
      std::memcpy(screen + row, q, std::size_t(width));
      if (MERGE) screen[row + unsigned(edge)] = std::uint8_t(under | q[edge]);
    };
    unsigned row = s & WRAP;
    unsigned below = row_below(row);
    int r = 0;
    for (; r + 1 < rows; r += 2, p += 2 * width, row += TWO_ROWS, below += TWO_ROWS) {
      copy_row(row, p);
      copy_row(below, p + width);
    }
    if (r < rows) copy_row(row, p);
    return;
  }
  // Near the ends of the banks: row by row with the original loop's test, wrapping at 0x3FFF.
  for (int r = 0; r < rows; ++r, p += width) {
    unsigned start = s & WRAP;
    std::uint8_t under = MERGE ? screen[(start + unsigned(edge)) & WRAP] : 0;
    if (start + unsigned(width) <= SCREEN_BYTES)
      std::memcpy(screen + start, p, std::size_t(width));
    else  // the row runs past the end of screen memory and wraps to its start
      for (int j = 0; j < width; ++j) screen[(start + unsigned(j)) & WRAP] = p[j];
    if (MERGE) screen[(start + unsigned(edge)) & WRAP] = std::uint8_t(under | p[edge]);
    s = row_after(s, width);
  }
}

}  // namespace

// One copy for each kind of merge, so that the kind is known where the rows are copied.
template <SpriteMerge MERGE>
void write_sprite(Machine& m, Sprite sprite, std::uint16_t offset) {
  int rows = sprite[0];
  int width = sprite[1];
  int edge = MERGE == SpriteMerge::first ? 0 : MERGE == SpriteMerge::last ? width - 1 : -1;
  std::uint8_t* screen = &m.vram(0);
  constexpr bool MERGED = MERGE != SpriteMerge::none;
  const std::uint8_t* p = sprite + 2;
  switch (width) {
    case 1: blit_rows<1, MERGED>(screen, p, offset, rows, width, edge); break;
    case 2: blit_rows<2, MERGED>(screen, p, offset, rows, width, edge); break;
    case 3: blit_rows<3, MERGED>(screen, p, offset, rows, width, edge); break;
    case 4: blit_rows<4, MERGED>(screen, p, offset, rows, width, edge); break;
    default: blit_rows<0, MERGED>(screen, p, offset, rows, width, edge);
  }
  m.charge(blit_cost(sprite));
}

template void write_sprite<SpriteMerge::none>(Machine&, Sprite, std::uint16_t);
template void write_sprite<SpriteMerge::first>(Machine&, Sprite, std::uint16_t);
template void write_sprite<SpriteMerge::last>(Machine&, Sprite, std::uint16_t);

void init_video(Machine& m) {
  if (m.screen_seen()) m.clear_screen();
  m.charge(cost::MODE_SET);
  delay(m, 32767, 0);
}

void select_palette(Machine& m, int palette) { m.set_palette(palette); }

namespace {

// The plotting of plot_column: ors the pixel of each source byte into its row and empties the
// source.
void plot_rows(std::uint8_t* screen, std::uint8_t* source, std::uint8_t mask, std::uint16_t o,
               int count) {
  if (count > 0 && inside_banks(o & WRAP, count, 1)) {
    const unsigned first = o & WRAP;
    const unsigned second = row_below(first);
    auto plot = [&](int i) {
      screen[(i % 2 ? second : first) + unsigned(TWO_ROWS * (i / 2))] |=
          std::uint8_t(source[i] & mask);
    };
    // Much of a column is empty: eight bytes of it at a time are passed over when all are 0.
    int i = 0;
    for (; i + 8 <= count; i += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, source + i, sizeof eight);
      if (eight == 0) continue;
      // A row in the first bank and the one below it in the second at a time.
      for (int j = i; j < i + 8; j += 2) {
        const unsigned down = unsigned(TWO_ROWS * (j / 2));
        screen[first + down] |= std::uint8_t(source[j] & mask);
        screen[second + down] |= std::uint8_t(source[j + 1] & mask);
      }
    }
    for (; i < count; ++i) plot(i);
    std::memset(source, 0, std::size_t(count));
  } else {
    for (int i = 0; i < count; ++i) {
      screen[o & WRAP] |= std::uint8_t(source[i] & mask);
      source[i] = 0;
      o = row_after(o, 1);
    }
  }
}

}  // namespace

void plot_column(Machine& m, std::uint8_t* source, int x, std::uint16_t base, int count) {
  if (m.screen_seen())
    plot_rows(&m.vram(0), source, pixel_mask[x % 4], std::uint16_t(base + x / 4), count);
  else if (count > 0)  // nothing is plotted, but the caller still gets its column back empty
    std::memset(source, 0, std::size_t(count));
  m.charge(cost::COLUMN_BYTE * std::uint64_t(count));
}

void fill_rows(Machine& m, int column, int row, int width, int height, std::uint8_t value) {
  const bool odd = row % 2;
  // Pairs of rows, from the pair of `row` down to that of row + height, both included.
  const int pairs = std::max(0, height / 2 + 1);
  if (m.screen_seen()) {
    for (int k = 0; k < pairs; ++k) {
      const auto first = std::uint16_t(screen_offset(4 * column, row) + k * TWO_ROWS);
      const auto second = std::uint16_t(odd ? first - BANK_BYTES + ROW_BYTES : first + BANK_BYTES);
      for (int j = 0; j < width; ++j) {
        m.vram(unsigned(first + j)) = value;
        m.vram(unsigned(second + j)) = value;
      }
    }
  }
  m.charge(cost::FILL_BYTE * std::uint64_t(2 * pairs * width));
}

void draw_playfield_frame(Machine& m) {
  if (m.screen_seen()) {
    for (unsigned o = 0x2321; o <= 0x236E; ++o) m.vram(o) = 0xFF;
    for (unsigned o = 0x1EF1; o <= 0x1F3E; ++o) m.vram(o) = 0xFF;
  }
  fill_rows(m, 79, 21, 1, 176, 0xC0);
  fill_rows(m, 0, 21, 1, 176, 0x03);
  m.charge(cost::FILL_BYTE * 2 * 78);
}

void fill_pixels(Machine& m, int x0, int y0, int x1, int y1, std::uint8_t pattern) {
  static constexpr std::uint8_t keep_left[4] = {0x00, 0xC0, 0xF0, 0xFC};   // by x0 mod 4
  static constexpr std::uint8_t keep_right[4] = {0x3F, 0x0F, 0x03, 0x00};  // by x1 mod 4
  // Shifts and masks rather than / and %, so that no argument can index outside the masks.
  const int first = x0 >> 2;
  const int last = x1 >> 2;
  if (first > last) return;
  const int rows = std::max(0, y1 - y0 + 1);
  if (m.screen_seen()) {
    // When both ends lie in one byte, both neighbours keep their pixels.
    const std::uint8_t keep_first =
        std::uint8_t(keep_left[x0 & 3] | (first == last ? keep_right[x1 & 3] : 0));
    const std::uint8_t keep_last = keep_right[x1 & 3];
    auto put = [&](unsigned o, std::uint8_t keep) {
      std::uint8_t& byte = m.vram(o);
      byte = std::uint8_t((byte & keep) | (pattern & ~keep));
    };
    for (int y = y0; y <= y1; ++y) {
      const unsigned row = screen_offset(0, y);
      put(row + unsigned(first), keep_first);
      if (last > first) {
        // The bytes between the ends take the pattern whole.
        const unsigned from = (row + unsigned(first) + 1) & WRAP;
        const auto inner = unsigned(last - first - 1);
        if (from + inner <= SCREEN_BYTES)
          std::memset(&m.vram(from), pattern, inner);
        else
          for (unsigned j = 0; j < inner; ++j) m.vram(from + j) = pattern;
        put(row + unsigned(last), keep_last);
      }
    }
  }
  m.charge(cost::FILL_BYTE * std::uint64_t(rows * (last - first + 1)));
}
