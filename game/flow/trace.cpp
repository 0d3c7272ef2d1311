// SPDX-License-Identifier: MIT
// --trace: one JSON object a tick, written when the tick has ended. A run writes hundreds of
// thousands of lines, so each is built with to_chars in the writer's reused buffer.
#include <charconv>
#include <cstring>
#include <string>

#include "game/game.h"
#include "platform/trace_writer.h"

namespace {

// Writes straight into the line's memory: a line is at most about 2 000 characters (fixed
// keys, about a hundred numbers of at most 20 digits), well inside the room it is given.
class Line {
 public:
  static constexpr std::size_t ROOM = 4096;
  explicit Line(std::string& out) : out_(out) {
    out_.resize(ROOM);
    p_ = out_.data();
  }
  ~Line() { out_.resize(std::size_t(p_ - out_.data())); }
  template <std::size_t N>
  Line& text(const char (&t)[N]) {
    std::memcpy(p_, t, N - 1);
    p_ += N - 1;
    return *this;
  }
  Line& num(long long v) {
    p_ = std::to_chars(p_, out_.data() + ROOM, v).ptr;
    return *this;
  }
  // Nine digits with leading zeros: the fraction of a second.
  Line& nine_digits(unsigned long long v) {
    for (int i = 8; i >= 0; --i, v /= 10) p_[i] = char('0' + v % 10);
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
  std::string& out_;
  char* p_;
};

void format_tick(const Game& g, std::string& out) {
  const GameState& s = g.state;
  const SerpentTable& t = g.serpents;
  Line o(out);
  std::uint64_t ns = g.m.now_ns();
  o.text("{\"tick\":").num((long long)g.ticks);
  o.text(",\"t\":").num((long long)(ns / 1'000'000'000ULL)).text(".");
  o.nine_digits(ns % 1'000'000'000ULL);
  o.text(",\"attract_mode\":").num(s.attract_mode).text(",\"level_number\":").num(s.level());
  o.text(",\"maze_number\":").num(s.maze_number);
  o.text(",\"score\":").num(long(s.score_ten_thousands) * 10000L + s.score_units);
  o.text(",\"serpents_left\":").num(s.serpents_left);
  o.text(",\"live_enemy_count\":").num(s.live_enemy_count);
  o.text(",\"enemy_clock\":").num(s.enemy_clock).text(",\"move_count\":").num(s.move_count);
  o.text(",\"entry_countdown\":").num(s.entry_countdown);
  o.text(",\"delay_adjust\":").num(s.delay_adjust).text(",\"sound_on\":").num(s.sound_on);
  o.text(",\"colour_set_flag\":").num(s.colour_set_flag).text(",\"serpents\":[");
  for (std::size_t i = 0; i < SERPENT_COUNT; ++i) {
    if (i) o.text(",");
    o.text("{\"alive\":").num(t.serpent_alive[i]);
    o.text(",\"dying\":").num(t.serpent_dying[i]).text(",\"length\":").num(t.serpent_length[i]);
    o.text(",\"col\":").num(t.serpent_col[i]).text(",\"row\":").num(t.serpent_row[i]);
    o.text(",\"x\":").num(t.serpent_x[i]).text(",\"y\":").num(t.serpent_y[i]);
    o.text(",\"dir\":").dir(t.serpent_dir[i]).text("}");
  }
  o.text("],\"eggs\":[");
  for (std::size_t i = 0; i < SERPENT_COUNT; ++i) {
    if (i) o.text(",");
    o.text("{\"present\":").num(g.eggs.egg_present[i]);
    o.text(",\"cell\":").num(g.eggs.egg_cell[i]).text("}");
  }
  const Frog& f = g.frog;
  o.text("],\"frog\":{\"col\":").num(f.frog_col).text(",\"row\":").num(f.frog_row);
  o.text(",\"visible\":").num(f.frog_visible).text(",\"in_maze\":").num(f.frog_in_maze);
  o.text(",\"busy\":").num(f.frog_busy).text("}}");
}

}  // namespace

void write_trace(Game& g) {
  if (!g.trace) return;
  if (g.trace->skipping()) {  // replayed, and kept from when it was first written
    g.trace->skip_line();
    return;
  }
  format_tick(g, g.trace->next_line());
  g.trace->end_line();
}
