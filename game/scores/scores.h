// SPDX-License-Identifier: MIT
// The high-score table: the twelve best scores of the run with initials and level, the entry
// of initials after a game, and the display of the table.
#pragma once

#include <array>
#include <cstdint>

struct Game;

inline constexpr int HIGH_SCORE_ROWS = 12;

struct HighScoreEntry {
  std::int16_t hs_units = 0;
  std::int16_t hs_ten_thousands = 0;
  std::int16_t hs_level = 0;
  std::array<std::uint8_t, 4> hs_initials{};
};

struct HighScores {
  std::array<HighScoreEntry, HIGH_SCORE_ROWS> high_scores{};
};

void init_high_scores(Game& g);
void show_high_scores(Game& g);
void enter_high_score(Game& g);
