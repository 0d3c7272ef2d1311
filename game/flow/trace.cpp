// SPDX-License-Identifier: MIT
// --trace: one JSON object a tick, written when the tick has ended.
#include <cstdio>
#include <string>

#include "game/game.h"
#include "platform/trace_writer.h"

namespace {

// A direction byte as a one-letter JSON string.
void put_dir(std::string& out, std::uint8_t d) {
  char buf[16];
  if (d >= 0x20 && d < 0x7F && d != '"' && d != '\\')
    std::snprintf(buf, sizeof buf, "\"%c\"", d);
  else
    std::snprintf(buf, sizeof buf, "\"\\u%04x\"", d);
  out += buf;
}

template <typename... Args>
void put(std::string& out, const char* format, Args... args) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, args...);
  out += buf;
}

}  // namespace

void write_trace(Game& g) {
  if (!g.trace) return;
  const GameState& s = g.state;
  const SerpentTable& t = g.serpents;
  std::string out;
  out.reserve(1400);
  std::uint64_t ns = g.m.now_ns();
  put(out, "{\"tick\":%llu,\"t\":%llu.%09llu", static_cast<unsigned long long>(g.ticks),
      static_cast<unsigned long long>(ns / 1'000'000'000ULL),
      static_cast<unsigned long long>(ns % 1'000'000'000ULL));
  put(out, ",\"attract_mode\":%d,\"level_number\":%d,\"maze_number\":%d", s.attract_mode, s.level(),
      s.maze_number);
  put(out, ",\"score\":%ld,\"serpents_left\":%d,\"live_enemy_count\":%d",
      long(s.score_ten_thousands) * 10000L + s.score_units, s.serpents_left, s.live_enemy_count);
  put(out, ",\"enemy_clock\":%d,\"move_count\":%d,\"entry_countdown\":%d,\"delay_adjust\":%d",
      s.enemy_clock, s.move_count, s.entry_countdown, s.delay_adjust);
  put(out, ",\"sound_on\":%d,\"colour_set_flag\":%d,\"serpents\":[", s.sound_on, s.colour_set_flag);
  for (int i = 0; i < SERPENT_COUNT; ++i) {
    put(out,
        "%s{\"alive\":%d,\"dying\":%d,\"length\":%d,\"col\":%d,\"row\":%d,\"x\":%d,\"y\":%d,"
        "\"dir\":",
        i ? "," : "", t.serpent_alive[i], t.serpent_dying[i], t.serpent_length[i], t.serpent_col[i],
        t.serpent_row[i], t.serpent_x[i], t.serpent_y[i]);
    put_dir(out, t.serpent_dir[i]);
    out += "}";
  }
  out += "],\"eggs\":[";
  for (int i = 0; i < SERPENT_COUNT; ++i)
    put(out, "%s{\"present\":%d,\"cell\":%d}", i ? "," : "", g.eggs.egg_present[i],
        g.eggs.egg_cell[i]);
  const Frog& f = g.frog;
  put(out, "],\"frog\":{\"col\":%d,\"row\":%d,\"visible\":%d,\"in_maze\":%d,\"busy\":%d}}",
      f.frog_col, f.frog_row, f.frog_visible, f.frog_in_maze, f.frog_busy);
  g.trace->line(out);
}
