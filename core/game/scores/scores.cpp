// SPDX-License-Identifier: MIT
// The twelve best scores since the program started, the initials entry after a game, and the
// display of the table. The table lives in memory; a ScoreKeeper keeps it between runs when asked.
#include <span>

#include "core/game/game.h"

namespace {

constexpr int FIRST_ROW = 6;
constexpr std::uint8_t INITIALS_COL = 11;
constexpr std::uint8_t SCORE_COL = 17;
constexpr std::uint8_t LEVEL_COL = 27;

constexpr std::uint8_t HERO_ROW = 6, HERO_COL = 7;

constexpr int WAIT_PASSES = 200;
constexpr std::int16_t WAIT_DELAY = 5000;
constexpr std::uint8_t KEY_ESC = 27;
constexpr std::uint8_t KEY_ENTER = 13;

// Strictly greater: a score equal to an entry's ranks below it.
bool beats(std::int16_t ten_thousands, std::int16_t units, const HighScoreEntry& e) {
  if (ten_thousands != e.hs_ten_thousands) return ten_thousands > e.hs_ten_thousands;
  return units > e.hs_units;
}

}  // namespace

int high_score_place(const HighScores& table, std::int16_t ten_thousands, std::int16_t units) {
  int p = HIGH_SCORE_ROWS - 1;
  while (p >= 0 && beats(ten_thousands, units, table.high_scores[p])) --p;
  return p == HIGH_SCORE_ROWS - 1 ? -1 : p + 1;
}

void insert_high_score(HighScores& table, int place, const HighScoreEntry& e) {
  auto& rows = table.high_scores;
  for (int j = HIGH_SCORE_ROWS - 1; j >= place + 1; --j) rows[j] = rows[j - 1];
  rows[place] = e;
}

bool add_high_score(HighScores& table, const HighScoreEntry& e) {
  const int place = high_score_place(table, e.hs_ten_thousands, e.hs_units);
  if (place >= 0) insert_high_score(table, place, e);
  return place >= 0;
}

void init_high_scores(Game& g) {
  for (HighScoreEntry& e : g.scores.high_scores) {
    e.hs_units = 0;
    e.hs_ten_thousands = 0;
    e.hs_initials = {'-', '-', '-', 0};
  }
}

void show_high_scores(Game& g) {
  redraw_playfield(g, WITHOUT_SERPENTS);
  std::span<char> buffer(g.text_buffer);
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    const HighScoreEntry& e = g.scores.high_scores[i];
    auto row = std::uint8_t(FIRST_ROW + i);
    print_at(g.m, reinterpret_cast<const char*>(e.hs_initials.data()), row, INITIALS_COL);
    print_at(g.m, format_text(buffer, "%03d%04d", {e.hs_ten_thousands, e.hs_units}), row,
             SCORE_COL);
    print_at(g.m, format_text(buffer, "%02d", {e.hs_level}), row, LEVEL_COL);
  }
  for (int pass = 0; pass < WAIT_PASSES; ++pass) {
    delay(g, WAIT_DELAY);
    if (key_waiting(g.m) == 0) continue;
    // ESC holds the table until some other key comes.
    while (read_key(g.m) == KEY_ESC) {
    }
    return;
  }
}

void enter_high_score(Game& g) {
  const GameState& st = g.state;
  const int place = high_score_place(g.scores, st.score_ten_thousands, st.score_units);
  if (place < 0) {
    if (g.score_keeper) g.score_keeper->game_finished(g.scores, false);
    return;
  }

  delay(g, 32000);
  redraw_playfield(g, WITHOUT_SERPENTS);
  print_at(g.m, "You're a Coilrunner HERO!", HERO_ROW, HERO_COL);
  print_at(g.m, ENTRY_PROMPT, ENTRY_PROMPT_ROW, ENTRY_PROMPT_COL);
  print_at(g.m, "---", ENTRY_ROW, ENTRY_COL);
  set_cursor(g.m, ENTRY_ROW, ENTRY_COL);

  // Every key is taken as it comes, even one without a character (a zero byte, which then
  // ends the initials when they are printed).
  std::array<std::uint8_t, 4> initials{};
  int n = 0;
  for (int pass = 0; pass < WAIT_PASSES && n < ENTRY_PLACES; ++pass) {
    delay(g, WAIT_DELAY);
    if (key_waiting(g.m) == 0) continue;
    std::uint8_t key = read_key(g.m);
    if (key == KEY_ENTER) break;
    initials[n] = key;
    put_char(g.m, key);
    ++n;
    set_cursor(g.m, ENTRY_ROW, std::uint8_t(ENTRY_COL + n));
  }
  while (key_waiting(g.m) != 0) read_key(g.m);

  HighScoreEntry e;
  e.hs_units = st.score_units;
  e.hs_ten_thousands = st.score_ten_thousands;
  e.hs_level = std::int16_t(st.level() + 1);
  e.hs_initials = initials;
  insert_high_score(g.scores, place, e);
  keep_high_scores(g);

  show_high_scores(g);
  if (g.score_keeper) g.score_keeper->game_finished(g.scores, true);
}
