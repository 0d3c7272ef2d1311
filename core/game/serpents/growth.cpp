// SPDX-License-Identifier: MIT
// The body side of a serpent: segments read back along the ring, growth at the tail, and
// segments taken off to fade where they were.
#include "core/game/game.h"

int tail_entry(const Game& g, int s) {
  return ring_entry(g.serpents.serpent_head[std::size_t(s)],
                    g.serpents.serpent_length[std::size_t(s)] - 1);
}

std::int16_t segment_screen(const Game& g, int s, int k) {
  const SerpentTable& t = g.serpents;
  return t.ring_screen[std::size_t(s)][std::size_t(ring_entry(t.serpent_head[std::size_t(s)], k))];
}

void grow_serpent(Game& g, int s) {
  SerpentTable& t = g.serpents;
  auto i = std::size_t(s);
  // A dying serpent keeps the length it died with: its death counts the segments it drops
  // against that length, and one more would send the count below the first segment.
  if (t.serpent_dying[i] != 0) return;
  int tail = tail_entry(g, s);
  ++t.serpent_length[i];
  // The new tail waits on the old tail's spot for four steps, then follows its path.
  auto src = std::size_t(tail);
  for (int back = 1; back <= SEGMENT_STEPS; ++back) {
    auto dst = std::size_t((tail + RING_SIZE - back) % RING_SIZE);
    t.ring_screen[i][dst] = t.ring_screen[i][src];
    t.ring_cell[i][dst] = t.ring_cell[i][src];
    t.ring_dir[i][dst] = t.ring_dir[i][src];
    t.ring_x[i][dst] = t.ring_x[i][src];
    t.ring_y[i][dst] = t.ring_y[i][src];
  }
  // A splat still fading in the new tail's slot is wiped now, or it would fade over the tail.
  auto n = std::size_t(t.serpent_length[i] - 1);
  if (n < std::size_t(MAX_LENGTH) && t.drop_active[i][n]) {
    t.drop_active[i][n] = 0;
    blit_copy(g.m, BLANK_10x3, std::uint16_t(t.drop_screen[i][n]));
    t.drop_timer[i][n] = 0;
    --t.serpent_drop_count[i];
  }
}

void drop_segment(Game& g, int s, int k) {
  SerpentTable& t = g.serpents;
  auto i = std::size_t(s);
  auto slot = std::size_t(k);
  t.drop_screen[i][slot] = segment_screen(g, s, k);
  t.drop_active[i][slot] = 1;
  t.drop_timer[i][slot] = 6;
  ++t.serpent_drop_count[i];
  --t.serpent_length[i];
}

void cancel_laying(Game& g, int s) {
  EggRecords& e = g.eggs;
  auto i = std::size_t(s);
  if (!e.egg_waiting[i] && !e.egg_laying[i]) return;
  // Serpent 6 counts with the enemies here: only 0..2 hold the player's flag.
  if (s > 2)
    e.enemy_egg_busy = 0;
  else
    e.player_egg_busy = 0;
  e.egg_waiting[i] = 0;
  e.egg_laying[i] = 0;
}
