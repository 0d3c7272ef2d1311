// SPDX-License-Identifier: MIT
// --trace: one JSON object a tick, written when the tick has ended. A run writes hundreds of
// thousands of lines, and loading a save makes every one of them, so the game's thread only
// copies the values a line shows; the line is built on the trace writer's thread, in place, its
// small numbers copied from a table.
#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "core/game/game.h"
#include "core/pc/trace_writer.h"

namespace {

// Numbers below 1000, the most a trace line holds, as their digits: three characters and the
// count in the fourth byte, copied as one word.
constexpr auto SMALL = [] {
  std::array<std::array<char, 4>, 1000> t{};
  for (int v = 0; v < 1000; ++v) {
    int n = v < 10 ? 1 : v < 100 ? 2 : 3;
    for (int i = n - 1, d = v; i >= 0; --i, d /= 10) t[v][std::size_t(i)] = char('0' + d % 10);
    t[v][3] = char(n);
  }
  return t;
}();

// The same numbers with leading zeros, three digits each.
constexpr auto PADDED = [] {
  std::array<std::array<char, 3>, 1000> t{};
  for (int v = 0; v < 1000; ++v)
    for (int i = 2, d = v; i >= 0; --i, d /= 10) t[v][std::size_t(i)] = char('0' + d % 10);
  return t;
}();

// Writes straight into the writer's room for the line: a line is at most about 1 500
// characters (fixed keys, about a hundred numbers of at most 20 digits), well inside it.
class Line {
 public:
  explicit Line(char* p) : p_(p) {}
  char* end() const { return p_; }
  template <std::size_t N>
  Line& text(const char (&t)[N]) {
    std::memcpy(p_, t, N - 1);
    p_ += N - 1;
    return *this;
  }
  Line& num(long long v) {
    if (v >= 0 && v < 1000) {
      std::memcpy(p_, SMALL[std::size_t(v)].data(), 4);
      p_ += SMALL[std::size_t(v)][3];
    } else {
      p_ = std::to_chars(p_, p_ + 24, v).ptr;
    }
    return *this;
  }
  // Nine digits with leading zeros: the fraction of a second.
  Line& nine_digits(unsigned long long v) {
    for (int i = 6; i >= 0; i -= 3, v /= 1000) std::memcpy(p_ + i, PADDED[v % 1000].data(), 3);
    p_ += 9;
    return *this;
  }
  // A direction byte as a one-letter JSON string.
  Line& dir(std::uint8_t d) {
    if (d >= 0x20 && d < 0x7F && d != '"' && d != '\\') {
      *p_++ = '"';
      *p_++ = char(d);
      *p_++ = '"';
    } else {
      constexpr char HEX[] = "0123456789abcdef";
      text("\"\\u00");
      *p_++ = HEX[d >> 4];
      *p_++ = HEX[d & 15];
      *p_++ = '"';
    }
    return *this;
  }

 private:
  char* p_;
};

// What a line shows, copied from the game at the end of the tick: the line is made from it
// later, on the trace writer's thread.
struct TraceValues {
  std::uint64_t tick, ns;
  std::int32_t score;
  std::int16_t attract_mode, level_number, maze_number, serpents_left, live_enemy_count;
  std::int16_t enemy_clock, move_count, entry_countdown, delay_adjust, sound_on, colour_set_flag;
  PerSerpent<std::int16_t> alive, dying, length, col, row, x, y;
  PerSerpent<std::uint8_t> dir;
  PerSerpent<std::int16_t> egg_present, egg_cell;
  std::int16_t frog_col, frog_row, frog_visible, frog_in_maze, frog_busy;
};

TraceValues trace_values(const Game& g) {
  const GameState& s = g.state;
  const SerpentTable& t = g.serpents;
  const Frog& f = g.frog;
  TraceValues v;
  v.tick = g.ticks;
  v.ns = g.m.now_ns();
  v.score = std::int32_t(s.score_ten_thousands * 10000 + s.score_units);
  v.attract_mode = s.attract_mode;
  v.level_number = std::int16_t(s.level());
  v.maze_number = s.maze_number;
  v.serpents_left = s.serpents_left;
  v.live_enemy_count = s.live_enemy_count;
  v.enemy_clock = s.enemy_clock;
  v.move_count = s.move_count;
  v.entry_countdown = s.entry_countdown;
  v.delay_adjust = s.delay_adjust;
  v.sound_on = s.sound_on;
  v.colour_set_flag = s.colour_set_flag;
  v.alive = t.serpent_alive;
  v.dying = t.serpent_dying;
  v.length = t.serpent_length;
  v.col = t.serpent_col;
  v.row = t.serpent_row;
  v.x = t.serpent_x;
  v.y = t.serpent_y;
  v.dir = t.serpent_dir;
  v.egg_present = g.eggs.egg_present;
  v.egg_cell = g.eggs.egg_cell;
  v.frog_col = f.frog_col;
  v.frog_row = f.frog_row;
  v.frog_visible = f.frog_visible;
  v.frog_in_maze = f.frog_in_maze;
  v.frog_busy = f.frog_busy;
  return v;
}

char* format_tick(const void* values, std::size_t, char* out) {
  TraceValues v;
  std::memcpy(&v, values, sizeof v);
  Line o(out);
  o.text("{\"tick\":").num((long long)v.tick);
  o.text(",\"t\":").num((long long)(v.ns / 1'000'000'000ULL)).text(".");
  o.nine_digits(v.ns % 1'000'000'000ULL);
  o.text(",\"attract_mode\":").num(v.attract_mode).text(",\"level_number\":").num(v.level_number);
  o.text(",\"maze_number\":").num(v.maze_number);
  o.text(",\"score\":").num(v.score);
  o.text(",\"serpents_left\":").num(v.serpents_left);
  o.text(",\"live_enemy_count\":").num(v.live_enemy_count);
  o.text(",\"enemy_clock\":").num(v.enemy_clock).text(",\"move_count\":").num(v.move_count);
  o.text(",\"entry_countdown\":").num(v.entry_countdown);
  o.text(",\"delay_adjust\":").num(v.delay_adjust).text(",\"sound_on\":").num(v.sound_on);
  o.text(",\"colour_set_flag\":").num(v.colour_set_flag).text(",\"serpents\":[");
  for (std::size_t i = 0; i < SERPENT_COUNT; ++i) {
    if (i) o.text(",");
    o.text("{\"alive\":").num(v.alive[i]);
    o.text(",\"dying\":").num(v.dying[i]).text(",\"length\":").num(v.length[i]);
    o.text(",\"col\":").num(v.col[i]).text(",\"row\":").num(v.row[i]);
    o.text(",\"x\":").num(v.x[i]).text(",\"y\":").num(v.y[i]);
    o.text(",\"dir\":").dir(v.dir[i]).text("}");
  }
  o.text("],\"eggs\":[");
  for (std::size_t i = 0; i < SERPENT_COUNT; ++i) {
    if (i) o.text(",");
    o.text("{\"present\":").num(v.egg_present[i]);
    o.text(",\"cell\":").num(v.egg_cell[i]).text("}");
  }
  o.text("],\"frog\":{\"col\":").num(v.frog_col).text(",\"row\":").num(v.frog_row);
  o.text(",\"visible\":").num(v.frog_visible).text(",\"in_maze\":").num(v.frog_in_maze);
  o.text(",\"busy\":").num(v.frog_busy).text("}}");
  return o.end();
}

}  // namespace

void write_trace(Game& g) {
  if (!g.trace) return;
  if (g.trace->skipping()) {  // replayed, and kept from when it was first written
    g.trace->skip_line();
    return;
  }
  const TraceValues v = trace_values(g);
  g.trace->write(format_tick, &v, sizeof v);
}
