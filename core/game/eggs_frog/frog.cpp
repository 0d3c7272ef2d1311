// SPDX-License-Identifier: MIT
// The frog: it comes in from the edge, rests, hops a cell at a time over the walls (toward
// the player's egg when there is one), leaves, and bursts when a serpent catches it.
#include "core/art/frog_art.h"
#include "core/game/game.h"
#include "core/services/pixel_art.h"

namespace {

constexpr auto FROG_BLANK_RECORD = sprite_record(Picture<12, 16>{});
constexpr Sprite frog_blank = FROG_BLANK_RECORD.data();

constexpr std::int16_t HOP_SIDEWAYS_STEPS = 6;
constexpr std::int16_t HOP_UPRIGHT_STEPS = 8;
constexpr std::int16_t SLIDE_SIDEWAYS_STEPS = 12;
constexpr std::int16_t SLIDE_UPRIGHT_STEPS = 6;
constexpr std::int16_t WAIT_OUTSIDE_STEPS = 12;

constexpr bool sideways(std::uint8_t dir) { return dir == DIR_LEFT || dir == DIR_RIGHT; }

// Resting picture facing dir, from the set installed by the colour toggle.
Sprite resting_sprite(const Game& g, std::uint8_t dir) {
  switch (dir) {
    case DIR_UP: return g.sprites.frog_sprites[0];
    case DIR_DOWN: return g.sprites.frog_sprites[1];
    case DIR_LEFT: return g.sprites.frog_sprites[2];
    default: return g.sprites.frog_sprites[3];
  }
}

void frog_sit(Game& g) { g.frog.frog_sprite = resting_sprite(g, g.frog.frog_dir); }

// Turns the frog to dir with the resting picture and the steps of a hop that way.
void face(Game& g, std::uint8_t dir) {
  g.frog.frog_dir = dir;
  frog_sit(g);
  g.frog.frog_move_steps = sideways(dir) ? HOP_SIDEWAYS_STEPS : HOP_UPRIGHT_STEPS;
}

// The place one cell on in dir. Adding 11 or 13 steps back once the caller takes the
// remainder, so the result may lie past the edge until then.
void step_on(std::uint8_t dir, int& column, int& row) {
  switch (dir) {
    case DIR_UP: row += 11; break;
    case DIR_DOWN: row += 1; break;
    case DIR_RIGHT: column += 1; break;
    default: column += 13; break;
  }
}

std::int16_t screen_of_cell(int column, int row) {
  return std::int16_t(screen_offset(24 * (column - 1) + 8, 16 * (row - 1) + 24));
}

void draw_frog(Game& g, Sprite sprite) {
  blit_copy(g.m, sprite, std::uint16_t(g.frog.frog_screen));
}

// Stage 1: a resting frog either rests on (false) or starts an action (true).
bool choose_action(Game& g) {
  Frog& f = g.frog;
  const int roll = next_random(g);
  // The odds are set at level start; before that the frog has nothing to decide.
  if (f.frog_idle_odds <= 0 || roll % f.frog_idle_odds != 0) {
    if (f.frog_visible) draw_frog(g, f.frog_sprite);
    return false;
  }
  f.frog_busy = 1;
  f.frog_step = 0;

  f.frog_target_egg = 3;
  for (int e = 0; e < 3; ++e)
    if (g.eggs.egg_present[std::size_t(e)]) {
      f.frog_target_egg = std::int16_t(e);
      break;
    }

  // Distances to the egg; a wandering frog has none, and so never hops twice.
  int dx = 0, dy = 0;
  if (f.frog_target_egg < 3) {
    f.frog_wandering = 0;
    const int cell = g.eggs.egg_cell[std::size_t(f.frog_target_egg)];
    dx = f.frog_col - (cell % 100 + 1);
    dy = f.frog_row - cell / 100;
    std::uint8_t across = DIR_LEFT, across_back = DIR_RIGHT;
    if (dx < 0) dx = -dx, across = DIR_RIGHT, across_back = DIR_LEFT;
    std::uint8_t upright = DIR_UP, upright_back = DIR_DOWN;
    if (dy < 0) dy = -dy, upright = DIR_DOWN, upright_back = DIR_UP;
    if (dx > dy)
      face(g, f.frog_dir == across_back ? upright : across);
    else
      face(g, f.frog_dir == upright_back ? across : upright);
  } else {
    f.frog_wandering = 1;
    frog_pick_direction(g);
  }

  const int double_roll = next_random(g) % 15;
  if (double_roll < 2 && f.frog_in_maze && frog_two_cells_inside(g) && dx > 2 && dy > 2) {
    f.frog_second_hop_steps = f.frog_move_steps;
    f.frog_action = FROG_HOPPING;
    f.frog_double_hop = 1;
    return true;
  }

  const bool inside = frog_next_cell_inside(g);
  f.frog_double_hop = 0;
  const std::int16_t slide_steps =
      sideways(f.frog_dir) ? SLIDE_SIDEWAYS_STEPS : SLIDE_UPRIGHT_STEPS;
  if (f.frog_in_maze) {
    if (inside) {
      f.frog_action = FROG_HOPPING;
    } else {
      f.frog_action = FROG_GOING_OUT;
      f.frog_move_steps = slide_steps;
      f.frog_in_maze = 0;
    }
  } else if (inside) {
    f.frog_action = FROG_COMING_IN;
    f.frog_visible = 1;
    frog_commit_move(g);
    f.frog_move_steps = slide_steps;
    f.frog_screen = screen_of_cell(f.frog_col, f.frog_row);
    f.frog_in_maze = 1;
  } else {
    // One cell along the edge, unseen.
    f.frog_action = FROG_WAITING_OUTSIDE;
    frog_commit_move(g);
    f.frog_move_steps = WAIT_OUTSIDE_STEPS;
  }
  return true;
}

}  // namespace

void frog_level_start(Game& g) {
  const int level = g.state.level();
  g.frog.frog_wake_tick = std::int16_t(g.state.gate_tick + 30 * level);
  g.frog.frog_idle_odds = max_of(10, std::int16_t(150 - 6 * level));
  frog_reset(g);
}

void frog_reset(Game& g) {
  frog_pick_edge(g);
  // Going out, the frog may have drawn over the frame.
  draw_playfield_frame(g.m);
  Frog& f = g.frog;
  f.frog_visible = 0;
  f.frog_step = 0;
  f.frog_in_maze = 0;
  f.frog_busy = 0;
  f.frog_action = FROG_WAITING_OUTSIDE;
}

void frog_pick_edge(Game& g) {
  frog_in_player_nest(g);
  // One number picks both the side and the place along it.
  const int r = next_random(g);
  Frog& f = g.frog;
  switch (r % 4) {
    case 0: f.frog_col = 0, f.frog_row = std::int16_t(r % 12); break;
    case 1: f.frog_col = 14, f.frog_row = std::int16_t(r % 12); break;
    case 2: f.frog_row = 0, f.frog_col = std::int16_t(r % 14); break;
    default: f.frog_row = 12, f.frog_col = std::int16_t(r % 14); break;
  }
}

void frog_tick(Game& g) {
  Frog& f = g.frog;
  if (f.frog_busy == 0 && !choose_action(g)) return;

  const int set = colour_set_in_use(g);
  switch (f.frog_action) {
    case FROG_HOPPING: {
      draw_frog(g, frog_blank);
      const int move = f.frog_dir == DIR_UP      ? -TWO_ROWS
                       : f.frog_dir == DIR_DOWN  ? TWO_ROWS
                       : f.frog_dir == DIR_RIGHT ? 1
                                                 : -1;
      f.frog_screen = std::int16_t(f.frog_screen + move);
      if (f.frog_step < 6) sound_frog_hop(g, f.frog_step);
      frog_mend_wall(g);
      break;
    }
    case FROG_COMING_IN:
      f.frog_sprite = frog_come_in_frame(set, f.frog_dir, f.frog_step / 2);
      break;
    case FROG_GOING_OUT: f.frog_sprite = frog_go_out_frame(set, f.frog_dir, f.frog_step / 2); break;
    default: break;
  }

  const int s = f.frog_step;
  f.frog_step = std::int16_t(s + 1);
  if (s >= f.frog_move_steps - 1) {
    if (f.frog_double_hop == 0) {
      f.frog_busy = 0;
      switch (f.frog_action) {
        case FROG_HOPPING: frog_commit_move(g); break;
        case FROG_COMING_IN: frog_sit(g); break;
        case FROG_GOING_OUT:
          draw_frog(g, frog_blank);
          frog_reset(g);
          break;
        default: break;
      }
      // Only the cell is compared: a frog arriving where the egg was still splats it.
      const auto e = std::size_t(f.frog_target_egg);
      if (f.frog_wandering == 0 && e < 3 && g.eggs.egg_cell[e] == f.frog_cell) {
        g.eggs.egg_present[e] = 0;
        g.eggs.player_splat_egg = std::uint8_t(e);
        g.eggs.player_splat_frames = 6;
      }
    } else {
      f.frog_move_steps = f.frog_second_hop_steps;
      frog_commit_move(g);
      f.frog_double_hop = 0;
    }
    f.frog_step = 0;
  }

  if (f.frog_visible) draw_frog(g, f.frog_sprite);
}

void frog_pick_direction(Game& g) {
  Frog& f = g.frog;
  const int r = next_random(g) % 15;
  const std::uint8_t d = f.frog_dir;
  std::uint8_t dir;
  if (r < 4 && d != DIR_RIGHT)
    dir = DIR_LEFT;
  else if (r < 8 && d != DIR_UP)
    dir = DIR_DOWN;
  else if (r < 12 && d != DIR_LEFT)
    dir = DIR_RIGHT;
  else if (d != DIR_DOWN)
    dir = DIR_UP;
  else
    dir = DIR_DOWN;
  // In the four corner cells a pick up or down becomes a hop along the row, away from the side
  // wall; a pick towards the side wall stands.
  if (f.frog_col == 1 && (f.frog_row == 1 || f.frog_row == 11) && dir != DIR_LEFT)
    dir = DIR_RIGHT;
  else if (f.frog_col == 13 && (f.frog_row == 1 || f.frog_row == 11) && dir != DIR_RIGHT)
    dir = DIR_LEFT;
  face(g, dir);
}

bool frog_next_cell_inside(Game& g) {
  if (g.frog.frog_in_maze == 0) frog_face_inward(g);
  int column = g.frog.frog_col, row = g.frog.frog_row;
  step_on(g.frog.frog_dir, column, row);
  return cell_inside(column, row);
}

bool frog_two_cells_inside(Game& g) {
  Frog& f = g.frog;
  const std::int16_t column = f.frog_col, row = f.frog_row;
  const bool first = frog_next_cell_inside(g);
  int c = column, r = row;
  step_on(f.frog_dir, c, r);
  f.frog_col = std::int16_t(c);
  f.frog_row = std::int16_t(r);
  const bool second = frog_next_cell_inside(g);
  f.frog_col = column;
  f.frog_row = row;
  return first && second;
}

bool cell_inside(int column, int row) {
  column %= 14;
  row %= 12;
  return column >= 1 && column <= 13 && row >= 1 && row <= 11;
}

void frog_face_inward(Game& g) {
  Frog& f = g.frog;
  if (f.frog_col <= 1)
    f.frog_dir = DIR_RIGHT;
  else if (f.frog_col >= 13)
    f.frog_dir = DIR_LEFT;
  else if (f.frog_row >= 11)
    f.frog_dir = DIR_UP;
  else if (f.frog_row <= 1)
    f.frog_dir = DIR_DOWN;
}

void frog_commit_move(Game& g) {
  Frog& f = g.frog;
  switch (f.frog_dir) {
    case DIR_DOWN: f.frog_row = std::int16_t((f.frog_row + 1) % 12); break;
    case DIR_RIGHT: f.frog_col = std::int16_t((f.frog_col + 1) % 14); break;
    case DIR_UP: f.frog_row = std::int16_t((f.frog_row + 11) % 12); break;
    case DIR_LEFT: f.frog_col = std::int16_t((f.frog_col + 13) % 14); break;
    default: break;
  }
  f.frog_cell = std::int16_t(100 * f.frog_row + f.frog_col - 1);
  if (cell_inside(f.frog_col, f.frog_row)) {
    const CellWalls& w = cell_walls[maze_cell(g, f.frog_row - 1, f.frog_col - 1) & 15];
    f.frog_wall_left = w.left;
    f.frog_wall_down = w.down;
    f.frog_wall_right = w.right;
    f.frog_wall_up = w.up;
  }
}

void frog_mend_wall(Game& g) {
  const Frog& f = g.frog;
  const int c = f.frog_col - 1, r = f.frog_row - 1;
  // The closed bar over pixel rows 16r + 21 and 16r + 22 of column c.
  const auto horizontal = [&](int col, int row) {
    draw_closing_bar(g, screen_offset(24 * col + 4, 16 * row + 22), 19);
  };
  // The two pixel columns either side of the line left of column c, where the frog passes.
  const auto upright = [&](int col, int row) {
    const std::uint16_t p = screen_offset(24 * col, 16 * row + 24);
    blit_copy(g.m, wall_piece_right, p);
    blit_copy(g.m, wall_piece_left, std::uint16_t(p + 1));
  };
  switch (f.frog_dir) {
    case DIR_DOWN:
      if (f.frog_wall_down) horizontal(c, r + 1);
      break;
    case DIR_RIGHT:
      if (f.frog_wall_right) upright(c + 1, r);
      break;
    case DIR_UP:
      if (f.frog_wall_up) horizontal(c, r);
      break;
    case DIR_LEFT:
      if (f.frog_wall_left) upright(c, r);
      break;
    default: break;
  }
}

void frog_caught(Game& g, int s, int grow) {
  Frog& f = g.frog;
  const SerpentTable& t = g.serpents;
  const auto i = std::size_t(s);
  if (t.serpent_col[i] != f.frog_col - 1 || t.serpent_row[i] != f.frog_row - 1) return;
  if (f.frog_in_maze != 1 || f.frog_busy != 0 || f.frog_splat_frames != 0) return;
  if (t.serpent_dying[i] != 0) return;
  const int off_x = 12 - t.serpent_x[i], off_y = 8 - t.serpent_y[i];
  if (off_x < -4 || off_x > 4 || off_y < -4 || off_y > 4) return;

  f.frog_splat_frames = 5;
  draw_frog(g, frog_blank);
  if (grow == CATCHER_GROWS && t.serpent_length[i] < MAX_LENGTH) grow_serpent(g, s);
  draw_serpent(g, s);
  if (s == 0 || s == 6) add_score(g, 500);
  frog_reset(g);
}

void frog_splat_step(Game& g) {
  Frog& f = g.frog;
  // With no burst under way there is no frame to show.
  if (f.frog_splat_frames <= 0 || f.frog_splat_frames > 6) return;
  const int k = 6 - f.frog_splat_frames;
  --f.frog_splat_frames;
  sound_frog_splat(g, k);
  blit_copy(g.m, splat_frames[std::size_t(k)], std::uint16_t(f.frog_screen));
  draw_eggs(g);
  redraw_serpents(g, REDRAW_ALL, 0);
}

void frog_erase(Game& g) { draw_frog(g, frog_blank); }

void sound_frog_hop(Game& g, int step) {
  static constexpr std::uint16_t hop_divisors[6] = {7000, 10000, 15000, 0, 7000, 3200};
  if (!effects_audible(g) || step < 0 || step > 5) return;
  const std::uint16_t d = hop_divisors[step];
  if (d != 0) sound_tone(g.m, 20, d);
}
