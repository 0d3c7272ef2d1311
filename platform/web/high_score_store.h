// SPDX-License-Identifier: MIT
// The high-score table of the web page, kept in the browser's local storage: read once the
// game has set up its fresh table, written whenever the table changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/scores/scores.h"

struct Game;

// The stored form: a version line, then one line per row, best first:
// "TEN_THOUSANDS UNITS LEVEL I1 I2 I3" with the initials as character codes.
std::string format_high_scores(const HighScores& table);
// Nothing for a damaged or foreign text.
std::optional<HighScores> parse_high_scores(std::string_view text);

class HighScoreStore {
 public:
  explicit HighScoreStore(Game& g) : g_(g) {}
  // Called while the game is suspended.
  void keep();

 private:
  Game& g_;
  bool loaded_ = false;
  HighScores saved_;
};
