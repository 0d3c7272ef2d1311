// Not built yet: every operation here does nothing until its subsystem is written.
#include "game/game.h"

std::uint8_t& maze_cell(Game& g, int row, int column) {
  return g.maze.maze_cells[std::size_t(g.state.maze_number * MAZE_CELLS + row * MAZE_COLS + column)];
}

void draw_maze(Game&) {}
void open_gates(Game&) {}
void close_gates(Game&) {}
void fill_rect(Game&, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t) {}
void clear_pockets(Game&, std::int16_t) {}
void clear_maze_interior(Game&) {}
void redraw_playfield(Game&, std::int16_t) {}
