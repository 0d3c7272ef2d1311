// SPDX-License-Identifier: MIT
// The high-score table of the web page, kept in the browser's local storage in the form of the
// native --scores file: read once the game has set up its fresh table, written whenever the
// table changed.
#pragma once

#include "core/game/scores/scores.h"

struct Game;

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
