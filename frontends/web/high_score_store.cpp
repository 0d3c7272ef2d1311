// SPDX-License-Identifier: MIT
#include "frontends/web/high_score_store.h"

#include "frontends/web/page_storage.h"

namespace {
constexpr const char* SCORES_KEY = "coilrunner-high-scores";
}  // namespace

void HighScoreStore::restore(HighScores& table) {
  auto text = stored_text(SCORES_KEY);
  if (!text) return;
  HighScores stored;
  std::string error;
  // A damaged or foreign text is left alone: the page plays with a fresh table.
  if (parse_high_scores(*text, stored, error)) table = stored;
}

void HighScoreStore::keep(const HighScores& table) {
  store_text(SCORES_KEY, format_high_scores(table));
}
