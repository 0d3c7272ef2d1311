// SPDX-License-Identifier: MIT
// The walls of the current maze, the two nest gates, and the clearing of the playfield.
#include <array>

#include "core/game/game.h"

std::uint8_t& maze_cell(Game& g, int row, int column) {
  return g.maze
      .maze_cells[std::size_t(g.state.maze_number * MAZE_CELLS + row * MAZE_COLS + column)];
}

namespace {

constexpr int CELL_W = 24;
constexpr int CELL_H = 16;
constexpr int MAZE_HEIGHT = MAZE_ROWS * CELL_H;  // 176 pixel rows
// Pixel row 22, byte 1: the maze's top-left pixel (4, 22). Column plots count x from there.
constexpr std::uint16_t MAZE_BASE = 881;

constexpr int GATE_ROW = 8;
constexpr std::uint8_t GATE_OPEN = 10;    // walls left and right
constexpr std::uint8_t GATE_CLOSED = 11;  // walls left, right and up

void set_gates(Game& g, std::uint8_t type) {
  maze_cell(g, GATE_ROW, 0) = type;
  maze_cell(g, GATE_ROW, MAZE_COLS - 1) = type;
}

}  // namespace

// One pixel column at a time: every wall is a line along the inside of its own cell, and a
// side wall meeting an upper or lower wall gets one more pixel in the corner, diagonally.
void draw_maze(Game& g) {
  std::array<std::uint8_t, MAZE_HEIGHT> column{};  // plot_column hands it back empty
  for (int c = 0; c < MAZE_COLS; ++c) {
    std::array<CellWalls, MAZE_ROWS> walls;
    for (int r = 0; r < MAZE_ROWS; ++r) walls[std::size_t(r)] = cell_walls[maze_cell(g, r, c)];
    for (int x = 0; x < CELL_W; ++x) {
      const std::uint8_t pen = wall_pen[std::size_t(x)];
      for (int r = 0; r < MAZE_ROWS; ++r) {
        const CellWalls& w = walls[std::size_t(r)];
        const int top = CELL_H * r;
        const int bottom = top + CELL_H - 1;
        const bool side = (x == 0 && w.left) || (x == CELL_W - 1 && w.right);
        const bool corner = (x == 1 && w.left) || (x == CELL_W - 2 && w.right);
        if (side)
          for (int y = top; y <= bottom; ++y) column[std::size_t(y)] = pen;
        if (w.up) {
          column[std::size_t(top)] = pen;
          if (corner) column[std::size_t(top + 1)] = pen;
        }
        if (w.down) {
          column[std::size_t(bottom)] = pen;
          if (corner) column[std::size_t(bottom - 1)] = pen;
        }
      }
      plot_column(g.m, column.data(), CELL_W * c + x, MAZE_BASE, MAZE_HEIGHT);
    }
  }
}

void open_gates(Game& g) { set_gates(g, GATE_OPEN); }
void close_gates(Game& g) { set_gates(g, GATE_CLOSED); }

void fill_rect(Game& g, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1,
               std::uint8_t pattern) {
  fill_pixels(g.m, x0, y0, x1, y1, pattern);
}

void clear_pockets(Game& g, std::int16_t show_serpents) {
  fill_rect(g, 6, 151, 25, 199, 0);  // the enemy nest, and the frame line under it
  draw_playfield_frame(g.m);
  draw_bar(g, enemy_gate_bar, 19);
  draw_bar(g, enemy_door_bar, 19);
  close_gate_bars(g);
  fill_rect(g, 296, 151, 312, 196, 0);  // the player nest: its column 12 part
  fill_rect(g, 245, 183, 312, 196, 0);  // and its row 10 part
  if (show_serpents != 0) {
    draw_spare_serpents(g);
    draw_serpent(g, 0);
  }
}

void clear_maze_interior(Game& g) {
  fill_rect(g, 5, 23, 314, 149, 0);    // rows 0..7
  fill_rect(g, 29, 149, 290, 181, 0);  // rows 8 and 9 between the nests
  fill_rect(g, 29, 181, 241, 197, 0);  // row 10 between the nests, bottom line included
}

void redraw_playfield(Game& g, std::int16_t show_serpents) {
  clear_pockets(g, show_serpents);
  clear_maze_interior(g);
}
