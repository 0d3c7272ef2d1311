// SPDX-License-Identifier: MIT
// Eggs: the enemies' laying and hatching cycle, the player's laying cycle, eating by the
// other side's heads, the splat of an eaten egg and the drawing of the eggs.
#include "core/game/eggs_frog/egg_pictures.h"
#include "core/game/game.h"

namespace {

constexpr int FIRST_ENEMY = 3;
constexpr int LAST_ENEMY = 5;

// Ring index of serpent s's tail, kept inside the ring whatever the length says.
int tail_index(const Game& g, int s) {
  int i = ring_entry(g.serpents.serpent_head[s], g.serpents.serpent_length[s] - 1) % RING_SIZE;
  return i < 0 ? i + RING_SIZE : i;
}

bool any_enemy_egg(const Game& g) {
  for (int e = FIRST_ENEMY; e <= LAST_ENEMY; ++e)
    if (g.eggs.egg_present[e]) return true;
  return false;
}

// The steps an enemy waits, and then lays, on this level.
std::int16_t enemy_phase_steps(const Game& g) { return std::int16_t(25 * g.state.level() + 50); }
std::int16_t player_phase_ticks(const Game& g) {
  return max_of(16, std::int16_t(480 - 20 * g.state.level()));
}

void hatching_step(Game& g, int n) {
  EggRecords& eggs = g.eggs;
  if (!eggs.egg_present[n]) return;
  ++eggs.egg_counter[n];
  if (eggs.egg_counter[n] >= eggs.egg_timer[n]) hatch_enemy_egg(g, n);
}

// Whether a head moving in `dir` at pixel offsets (x, y) of the egg's cell reaches the egg.
bool head_reaches_egg(std::uint8_t dir, int x, int y) {
  int dx = x > 12 ? x - 12 : 12 - x;
  int dy = y > 8 ? y - 8 : 8 - y;
  switch (dir) {
    case DIR_UP: return dy == 0;
    case DIR_DOWN: return true;
    case DIR_LEFT: return dx == 0;
    case DIR_RIGHT: return dx < 8;
    default: return false;
  }
}

// Shows the next frame of a splat counted down in `frames` and returns the frame shown, or -1
// when the count is outside the six frames there are.
int next_splat_frame(Game& g, std::uint8_t& frames, int e) {
  if (frames < 1 || frames > 6) return -1;
  int k = 6 - frames;
  --frames;
  blit_copy(g.m, splat_frames[k], std::uint16_t(g.eggs.egg_screen[e]));
  return k;
}

}  // namespace

void enemy_egg_cycle(Game& g, int n) {
  GameState& st = g.state;
  EggRecords& eggs = g.eggs;
  const SerpentTable& sp = g.serpents;

  if (st.enemy_clock < st.gate_tick) return;
  if (st.egg_countdown != 0) {
    --st.egg_countdown;
    return;
  }
  eggs.plain_tail[n] = 1;
  if (st.live_enemy_count >= 3 && eggs.egg_present[n] == 0) return;

  if (sp.serpent_alive[n] == 0 || any_enemy_egg(g) || sp.serpent_length[n] <= 2) {
    hatching_step(g, n);
    return;
  }

  if (eggs.enemy_egg_busy == 0) {
    eggs.egg_timer[n] = enemy_phase_steps(g);
    eggs.egg_waiting[n] = 1;
    eggs.enemy_egg_busy = 1;
    eggs.egg_laying[n] = 0;
    return;
  }

  if (eggs.egg_laying[n] == 0) {
    // Only the enemy running the cycle is waiting; the others pass by.
    if (eggs.egg_waiting[n]) {
      --eggs.egg_timer[n];
      if (eggs.egg_timer[n] == 0) {
        eggs.egg_laying[n] = 1;
        eggs.egg_waiting[n] = 0;
        eggs.egg_counter[n] = 0;
        eggs.egg_timer[n] = enemy_phase_steps(g);
      }
    }
    return;
  }

  eggs.plain_tail[n] = 0;
  ++eggs.egg_counter[n];
  if (eggs.egg_counter[n] < eggs.egg_timer[n]) return;

  eggs.egg_present[n] = 1;
  eggs.egg_cell[n] = sp.ring_cell[n][tail_index(g, n)];
  place_egg(g);
  eggs.egg_timer[n] = std::int16_t(600 - 25 * st.level());  // steps until it hatches
  lose_segment(g, n);
  eggs.egg_counter[n] = 0;
  eggs.enemy_egg_busy = 0;
}

void player_lay_egg(Game& g) {
  GameState& st = g.state;
  EggRecords& eggs = g.eggs;

  if (st.player_egg_countdown != 0) {
    --st.player_egg_countdown;
    return;
  }
  eggs.plain_tail[0] = 1;
  if (eggs.egg_present[0]) return;

  if (eggs.player_egg_busy == 0) {
    eggs.egg_timer[0] = player_phase_ticks(g);
    eggs.player_egg_busy = 1;
    eggs.egg_laying[0] = 0;
    return;
  }

  if (eggs.egg_laying[0] == 0) {
    --eggs.egg_timer[0];
    if (eggs.egg_timer[0] == 0) {
      eggs.egg_laying[0] = 1;
      eggs.egg_timer[0] = player_phase_ticks(g);
      eggs.egg_counter[0] = 0;
    }
    return;
  }

  eggs.plain_tail[0] = 0;
  ++eggs.egg_counter[0];
  if (eggs.egg_counter[0] != eggs.egg_timer[0]) return;
  // A tail still below the nest lays nothing; the counter has passed the timer, so this
  // laying phase stays barren until something ends it.
  std::int16_t cell = g.serpents.ring_cell[0][tail_index(g, 0)];
  if (cell <= 99) return;
  eggs.egg_present[0] = 1;
  eggs.egg_cell[0] = cell;
  place_egg(g);
  lose_segment(g, 0);
  eggs.player_egg_busy = 0;
}

void place_egg(Game& g) {
  int c = g.state.current_serpent;
  int code = g.eggs.egg_cell[c];
  int column = cell_code_column(code);
  int row = cell_code_row(code);
  int y = 16 * row + 27;  // the 8 x 6 egg sits in the middle of its cell
  g.eggs.egg_screen[c] = std::int16_t(screen_offset(24 * column + 12, y));
}

void draw_eggs(Game& g) {
  // Serpents crawling over an egg wipe it out, so every present egg is drawn anew.
  for (int e = 0; e < 3; ++e)
    if (g.eggs.egg_present[e])
      blit_copy(g.m, egg_sprite_player.data(), std::uint16_t(g.eggs.egg_screen[e]));
  for (int e = FIRST_ENEMY; e <= LAST_ENEMY; ++e)
    if (g.eggs.egg_present[e])
      blit_copy(g.m, egg_sprite_enemy.data(), std::uint16_t(g.eggs.egg_screen[e]));
}

void eat_eggs(Game& g) {
  int c = g.state.current_serpent;
  EggRecords& eggs = g.eggs;
  const SerpentTable& sp = g.serpents;

  bool eats_player_eggs = !is_player_kind(c);
  int first = eats_player_eggs ? 0 : FIRST_ENEMY;
  int head = sp.serpent_head[c] % RING_SIZE;
  if (head < 0) head += RING_SIZE;
  std::int16_t h = sp.ring_cell[c][head];

  for (int e = first; e < first + 3; ++e) {
    if (!eggs.egg_present[e] || eggs.egg_cell[e] != h) continue;
    if (!head_reaches_egg(sp.serpent_dir[c], sp.serpent_x[c], sp.serpent_y[c])) continue;

    eggs.egg_present[e] = 0;
    if (eats_player_eggs) {
      eggs.player_splat_frames = 5;
      eggs.player_splat_egg = std::uint8_t(e);
    } else {
      eggs.enemy_splat_frames = 5;
      eggs.enemy_splat_egg = std::uint8_t(e);
    }
    if (sp.serpent_length[c] < MAX_LENGTH && g.state.egg_growth_enabled != 0) grow_serpent(g, c);
    if (c == 0 || c == 6) add_score(g, std::int16_t(150 * (g.state.level() + 1)));
  }
}

void egg_splat_step(Game& g, int e) {
  if (e < 0 || e >= SERPENT_COUNT) return;
  EggRecords& eggs = g.eggs;
  if (e == eggs.enemy_splat_egg) {
    int k = next_splat_frame(g, eggs.enemy_splat_frames, e);
    if (k >= 0) sound_enemy_egg_splat(g, k);
  } else if (e == eggs.player_splat_egg) {
    int k = next_splat_frame(g, eggs.player_splat_frames, e);
    if (k >= 0) sound_player_egg_splat(g, k);
  }
}

void frog_eats_enemy_eggs(Game& g) {
  EggRecords& eggs = g.eggs;
  for (int e = FIRST_ENEMY; e <= LAST_ENEMY; ++e) {
    if (eggs.egg_present[e] && eggs.egg_cell[e] == g.frog.frog_cell) {
      eggs.egg_present[e] = 0;
      eggs.enemy_splat_egg = std::uint8_t(e);
      eggs.enemy_splat_frames = 6;  // from the full splash, frame 0
    }
  }
}
