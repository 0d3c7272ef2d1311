// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "core/pc/display.h"
#include "core/services/pixel_art.h"
#include "support/test_support.h"

namespace {

constexpr int ROWS = 11, COLS = 13;
using Cells = std::array<std::array<int, COLS>, ROWS>;

// The mazes read again from their hexadecimal rows, independently of the game's decoder.
Cells read_maze(int m) {
  Cells cells{};
  int n = 0;
  for (char ch : MAZE_ROWS_HEX[m]) {
    if (ch == ' ') continue;
    int v = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : ch - 'A' + 10;
    cells[std::size_t(n / COLS)][std::size_t(n % COLS)] = v;
    ++n;
  }
  EXPECT_EQ(n, ROWS * COLS) << "maze " << m;
  return cells;
}

constexpr int UP = 1, RIGHT = 2, DOWN = 4, LEFT = 8;

bool in_pocket(int r, int c) {
  return (c == 0 && r >= 8) || (c == 12 && r >= 8) || (r == 10 && (c == 10 || c == 11));
}

// Cells reachable from (r, c) through open sides.
std::vector<std::vector<bool>> reachable(const Cells& cells, int r0, int c0) {
  std::vector<std::vector<bool>> seen(ROWS, std::vector<bool>(COLS, false));
  std::vector<std::pair<int, int>> todo = {{r0, c0}};
  seen[std::size_t(r0)][std::size_t(c0)] = true;
  while (!todo.empty()) {
    auto [r, c] = todo.back();
    todo.pop_back();
    int t = cells[std::size_t(r)][std::size_t(c)];
    const std::pair<int, std::pair<int, int>> moves[] = {
        {UP, {r - 1, c}}, {DOWN, {r + 1, c}}, {LEFT, {r, c - 1}}, {RIGHT, {r, c + 1}}};
    for (auto [wall, to] : moves) {
      auto [nr, nc] = to;
      if ((t & wall) || nr < 0 || nr >= ROWS || nc < 0 || nc >= COLS) continue;
      if (seen[std::size_t(nr)][std::size_t(nc)]) continue;
      seen[std::size_t(nr)][std::size_t(nc)] = true;
      todo.push_back({nr, nc});
    }
  }
  return seen;
}

int wall_count(int t) { return int(std::bitset<4>(unsigned(t)).count()); }

TEST(MazeTable, TheGameDecodesTheHexRows) {
  for (int m = 0; m < MAZE_COUNT; ++m) {
    Cells cells = read_maze(m);
    for (int r = 0; r < ROWS; ++r)
      for (int c = 0; c < COLS; ++c)
        EXPECT_EQ(MAZE_TABLE[std::size_t(m * 143 + r * 13 + c)],
                  cells[std::size_t(r)][std::size_t(c)]);
  }
  for (int t = 0; t < 16; ++t) {
    EXPECT_EQ(cell_walls[std::size_t(t)].left, (t & LEFT) ? 1 : 0);
    EXPECT_EQ(cell_walls[std::size_t(t)].down, (t & DOWN) ? 1 : 0);
    EXPECT_EQ(cell_walls[std::size_t(t)].right, (t & RIGHT) ? 1 : 0);
    EXPECT_EQ(cell_walls[std::size_t(t)].up, (t & UP) ? 1 : 0);
  }
}

TEST(MazeTable, EveryMazeKeepsTheFiveInvariants) {
  for (int m = 0; m < MAZE_COUNT; ++m) {
    SCOPED_TRACE("maze " + std::to_string(m));
    Cells cells = read_maze(m);
    auto at = [&](int r, int c) { return cells[std::size_t(r)][std::size_t(c)]; };

    // 1. A closed outer boundary; 2. neighbours agree on the wall between them.
    for (int c = 0; c < COLS; ++c) EXPECT_TRUE(at(0, c) & UP) << c;
    for (int c = 0; c < COLS; ++c) EXPECT_TRUE(at(10, c) & DOWN) << c;
    for (int r = 0; r < ROWS; ++r) EXPECT_TRUE(at(r, 0) & LEFT) << r;
    for (int r = 0; r < ROWS; ++r) EXPECT_TRUE(at(r, 12) & RIGHT) << r;
    for (int r = 0; r < ROWS; ++r)
      for (int c = 0; c < COLS; ++c) {
        if (c + 1 < COLS) {
          EXPECT_EQ(bool(at(r, c) & RIGHT), bool(at(r, c + 1) & LEFT)) << r << "," << c;
        }
        if (r + 1 < ROWS) {
          EXPECT_EQ(bool(at(r, c) & DOWN), bool(at(r + 1, c) & UP)) << r << "," << c;
        }
      }

    // 3. The two nests; 4. the cells above the gates are closed below.
    EXPECT_EQ(at(8, 0), 11);
    EXPECT_EQ(at(9, 0), 10);
    EXPECT_EQ(at(10, 0), 14);
    EXPECT_EQ(at(8, 12), 11);
    EXPECT_EQ(at(9, 12), 10);
    EXPECT_EQ(at(10, 12), 6);
    EXPECT_EQ(at(10, 11), 5);
    EXPECT_EQ(at(10, 10), 13);
    EXPECT_EQ(at(7, 0), 12);
    EXPECT_EQ(at(7, 12), 6);

    // 5. One playable region, reached from above either gate, without dead ends. The nests
    // lie outside it: they are entered only from below.
    auto region = reachable(cells, 7, 0);
    EXPECT_EQ(region, reachable(cells, 7, 12));
    for (int r = 0; r < ROWS; ++r)
      for (int c = 0; c < COLS; ++c) {
        if (!region[std::size_t(r)][std::size_t(c)]) continue;
        EXPECT_FALSE(in_pocket(r, c)) << r << "," << c;
        EXPECT_LE(wall_count(at(r, c)), 2) << r << "," << c;
      }
  }
}

using Image = std::array<std::array<int, 320>, 200>;

// The wall pixels of a cell with its top-left pixel at (left, top), read from its wall bits:
// a line along the inside of each wall, and a corner pixel where a side wall meets an upper
// or lower one.
void add_cell(Image& img, int t, int left, int top, bool corners = true) {
  auto set = [&](int x, int y) { img[std::size_t(y)][std::size_t(x)] = 2; };
  for (int i = 0; i < 24; ++i) {
    if (t & UP) set(left + i, top);
    if (t & DOWN) set(left + i, top + 15);
  }
  for (int i = 0; i < 16; ++i) {
    if (t & LEFT) set(left, top + i);
    if (t & RIGHT) set(left + 23, top + i);
  }
  if (!corners) return;
  if ((t & LEFT) && (t & UP)) set(left + 1, top + 1);
  if ((t & LEFT) && (t & DOWN)) set(left + 1, top + 14);
  if ((t & RIGHT) && (t & UP)) set(left + 22, top + 1);
  if ((t & RIGHT) && (t & DOWN)) set(left + 22, top + 14);
}

Image expected_maze(const Cells& cells) {
  Image img{};
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c < COLS; ++c)
      add_cell(img, cells[std::size_t(r)][std::size_t(c)], 4 + 24 * c, 22 + 16 * r);
  return img;
}

Image screen_image(const Machine& m) {
  Image img{};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) img[std::size_t(y)][std::size_t(x)] = pixel_at(m.screen(), x, y);
  return img;
}

// The first pixel where two pictures differ, for a readable failure.
std::string first_difference(const Image& got, const Image& want) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (got[std::size_t(y)][std::size_t(x)] != want[std::size_t(y)][std::size_t(x)])
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               std::to_string(got[std::size_t(y)][std::size_t(x)]) + ", expected " +
               std::to_string(want[std::size_t(y)][std::size_t(x)]);
  return "";
}

TEST(DrawMaze, EveryMazeDrawsItsWallsPixelForPixel) {
  for (int m = 0; m < MAZE_COUNT; ++m) {
    TestMachine machine;
    Game g(machine);
    g.state.maze_number = std::uint8_t(m);
    draw_maze(g);
    const Image want = expected_maze(read_maze(m));
    EXPECT_EQ(first_difference(screen_image(machine), want), "") << "maze " << m;
    // Drawing only adds pixels, and adds the same ones again.
    draw_maze(g);
    EXPECT_EQ(first_difference(screen_image(machine), want), "") << "maze " << m << ", drawn twice";
  }
}

TEST(DrawMaze, AClosedGateIsTwoPixelsThickAnOpenOneOne) {
  for (bool open : {false, true}) {
    TestMachine machine;
    Game g(machine);
    g.state.maze_number = 3;
    if (open) open_gates(g);
    draw_maze(g);
    for (int left : {4, 292}) {
      for (int x = left + 2; x <= left + 21; ++x) {
        EXPECT_EQ(pixel_at(machine.screen(), x, 149), 2) << x;  // the cell above, always closed
        EXPECT_EQ(pixel_at(machine.screen(), x, 150), open ? 0 : 2) << x;
      }
      // The gate cell's side walls reach its top row either way.
      EXPECT_EQ(pixel_at(machine.screen(), left, 150), 2);
      EXPECT_EQ(pixel_at(machine.screen(), left + 23, 150), 2);
    }
  }
}

TEST(Gates, OnlyTheGateCellsOfTheCurrentMazeChangeAndTheChangeStays) {
  TestMachine machine;
  Game g(machine);
  auto gate_types = [&](int m) {
    auto cell = [&](int r, int c) { return g.maze.maze_cells[std::size_t(m * 143 + r * 13 + c)]; };
    return std::array<int, 2>{cell(8, 0), cell(8, 12)};
  };
  g.state.maze_number = 7;
  open_gates(g);
  for (std::size_t i = 0; i < g.maze.maze_cells.size(); ++i) {
    bool gate = i == 7 * 143 + 8 * 13 || i == 7 * 143 + 8 * 13 + 12;
    EXPECT_EQ(g.maze.maze_cells[i], gate ? 10 : MAZE_TABLE[i]) << i;
  }
  // A level later the old maze still has its gates open until it is closed again there.
  g.state.maze_number = 8;
  close_gates(g);
  EXPECT_EQ(gate_types(7), (std::array<int, 2>{10, 10}));
  EXPECT_EQ(gate_types(8), (std::array<int, 2>{11, 11}));
  open_gates(g);
  EXPECT_EQ(gate_types(8), (std::array<int, 2>{10, 10}));
  EXPECT_EQ(maze_cell(g, 7, 0), 12);  // the cells above keep their lower walls
  EXPECT_EQ(maze_cell(g, 7, 12), 6);
  g.state.maze_number = 7;
  close_gates(g);
  EXPECT_EQ(gate_types(7), (std::array<int, 2>{11, 11}));
  EXPECT_EQ(gate_types(8), (std::array<int, 2>{10, 10}));
}

TEST(FillRect, EdgeBytesKeepTheirNeighboursPixels) {
  struct Case {
    int x0, x1, bytes_per_row;
  };
  const Case cases[] = {
      {0, 3, 1},   // one whole byte
      {4, 11, 2},  // two whole bytes
      {5, 10, 2},  // a partial byte at each end
      {2, 13, 4},  // partial, whole, whole, partial
      {1, 2, 1},   // both ends in one byte: both neighbours kept
      {6, 6, 1},   // a single pixel
      {3, 4, 2},   // the last pixel of one byte and the first of the next
      {296, 312, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.x0) + ".." + std::to_string(c.x1));
    TestMachine machine;
    Game g(machine);
    for (unsigned o = 0; o < 0x4000; ++o) machine.vram(o) = 0xAA;  // colour 2 everywhere
    fill_rect(g, std::int16_t(c.x0), 21, std::int16_t(c.x1), 24, 0x55);
    int changed = 0;
    for (unsigned o = 0; o < 0x4000; ++o) changed += machine.screen()[o] != 0xAA;
    EXPECT_EQ(changed, 4 * c.bytes_per_row);
    for (int y = 19; y <= 26; ++y)
      for (int x = 0; x < 320; ++x) {
        bool inside = x >= c.x0 && x <= c.x1 && y >= 21 && y <= 24;
        ASSERT_EQ(pixel_at(machine.screen(), x, y), inside ? 1 : 2) << x << "," << y;
      }
  }
}

TEST(RedrawPlayfield, LeavesOnlyTheNestsAndDrawMazeRestoresEveryWall) {
  for (int m : {0, 9, 19}) {
    SCOPED_TRACE("maze " + std::to_string(m));
    TestMachine machine;
    Game g(machine);
    g.state.maze_number = std::uint8_t(m);
    draw_playfield_frame(machine);
    draw_maze(g);
    const Image reference = screen_image(machine);

    // Leftovers of serpents in the maze and in both nests.
    constexpr auto litter = sprite_record(picture<2, 12>({"111111111111", "111111111111"}));
    const int places[][2] = {{128, 73}, {8, 169}, {296, 169}, {272, 185}, {248, 185}, {36, 186}};
    for (auto [x, y] : places) blit_copy(machine, litter.data(), screen_offset(x, y));

    redraw_playfield(g, 0);
    const Image cleared = screen_image(machine);
    Image pocket_lines{};
    const int pocket[][2] = {{8, 0},  {9, 0},   {10, 0},  {8, 12},
                             {9, 12}, {10, 12}, {10, 11}, {10, 10}};
    for (auto [r, c] : pocket)
      add_cell(pocket_lines, read_maze(m)[std::size_t(r)][std::size_t(c)], 4 + 24 * c, 22 + 16 * r,
               false);
    for (int y = 22; y <= 197; ++y)
      for (int x = 4; x <= 315; ++x) {
        int v = cleared[std::size_t(y)][std::size_t(x)];
        if (pocket_lines[std::size_t(y)][std::size_t(x)]) {
          EXPECT_EQ(v, 2) << "pocket wall " << x << "," << y;
        }
        if (v == 0) continue;
        EXPECT_EQ(v, reference[std::size_t(y)][std::size_t(x)]) << x << "," << y;
        bool boundary = y == 22 || x == 4 || x == 315;
        bool nests = (x <= 28 && y >= 149) || (x >= 291 && y >= 149) || (x >= 242 && y >= 181);
        EXPECT_TRUE(boundary || nests) << "left over at " << x << "," << y;
      }

    draw_maze(g);
    EXPECT_EQ(first_difference(screen_image(machine), reference), "");
  }
}

}  // namespace
