// SPDX-License-Identifier: MIT
// The status line above the maze (level, score, serpents owned), the extra serpents earned by
// score, the spare serpents waiting in the player nest, and the game-over banner.
#include <span>

#include "core/game/game.h"

namespace {

constexpr std::uint8_t STATUS_ROW = 1;
constexpr std::uint8_t LEVEL_LABEL_COL = 2;
constexpr std::uint8_t LEVEL_COL = 8;
constexpr std::uint8_t SCORE_LABEL_COL = 12;
constexpr std::uint8_t SCORE_COL = 19;
constexpr std::uint8_t SERPENTS_LABEL_COL = 28;
constexpr std::uint8_t SERPENTS_COL = 37;

constexpr std::uint8_t BANNER_ROW = 12;
constexpr std::uint8_t BANNER_COL = 15;
constexpr const char* banner_lines[3] = {"           ", " game over ", "           "};

// Score marks, in ten-thousands, that earn an extra serpent.
constexpr std::int16_t extra_serpent_marks[] = {2, 5, 10, 20, 50};

const char* format(Game& g, const char* form, std::initializer_list<int> values) {
  return format_text(std::span<char>(g.text_buffer), form, values);
}

}  // namespace

void show_level_label(Game& g) {
  print_at(g.m, "LEVEL", STATUS_ROW, LEVEL_LABEL_COL);
  show_level(g);
}

void show_score_label(Game& g) {
  print_at(g.m, "SCORE", STATUS_ROW, SCORE_LABEL_COL);
  add_score(g, 0);
}

void show_serpents_label(Game& g) {
  print_at(g.m, "SERPENTS", STATUS_ROW, SERPENTS_LABEL_COL);
  show_serpents_left(g);
}

void show_level(Game& g) {
  if (g.state.attract_mode != 0) return;
  print_at(g.m, format(g, "%d ", {g.state.level() + 1}), STATUS_ROW, LEVEL_COL);
}

void show_serpents_left(Game& g) {
  // The blanks wipe the digits of a larger number shown before.
  print_at(g.m, "   ", STATUS_ROW, SERPENTS_COL);
  print_at(g.m, format(g, "%d ", {g.state.serpents_left}), STATUS_ROW, SERPENTS_COL);
}

void add_score(Game& g, std::int16_t points) {
  GameState& st = g.state;
  if (st.attract_mode != 0) return;
  int p = points;
  while (p >= 10000) {
    p -= 10000;
    add_ten_thousand(g);
  }
  st.score_units = std::int16_t(st.score_units + p);
  if (st.score_units > 9999) {  // below 20 000, so one carry is enough
    st.score_units = std::int16_t(st.score_units % 10000);
    add_ten_thousand(g);
  }
  print_at(g.m, "        ", STATUS_ROW, SCORE_COL);
  print_at(g.m, format(g, "%03d%04d", {st.score_ten_thousands, st.score_units}), STATUS_ROW,
           SCORE_COL);
}

void add_ten_thousand(Game& g) {
  GameState& st = g.state;
  ++st.score_ten_thousands;
  for (std::int16_t mark : extra_serpent_marks) {
    if (st.score_ten_thousands != mark) continue;
    // The award walks the new spare in and leaves serpent 0 current; the caller was working
    // on another serpent.
    std::int16_t current = st.current_serpent;
    award_extra_serpent(g);
    set_current_serpent(g, current);
  }
}

void show_game_over(Game& g) {
  g.state.game_ended = 1;
  delay(g, 15000);
  tune_game_over(g);
  for (int i = 0; i < 3; ++i)
    print_at(g.m, banner_lines[i], std::uint8_t(BANNER_ROW + i), BANNER_COL);
  while (key_waiting(g.m) != 0) read_key(g.m);
}

void draw_spare_serpents(Game& g) {
  int n = g.state.serpents_left < 3 ? g.state.serpents_left : 3;
  for (int s = 1; s < n; ++s) draw_serpent(g, s);
}

int frog_in_player_nest(Game& g) {
  const int col = g.frog.frog_col, row = g.frog.frog_row;
  bool in_nest = (row == 11 && col >= 11 && col <= 13) || (col == 13 && (row == 9 || row == 10));
  if (!in_nest) return 0;
  draw_spare_serpents(g);
  return 1;
}
