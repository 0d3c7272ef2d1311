// SPDX-License-Identifier: MIT
// The high-score table of the web page, kept in the browser's local storage in the form of the
// native --scores file: read once the game has set up its fresh table, written whenever the
// table changed.
#pragma once

#include "core/game/scores/scores.h"

class HighScoreStore : public ScoreKeeper {
 public:
  void restore(HighScores& table) override;
  void keep(const HighScores& table) override;
};
