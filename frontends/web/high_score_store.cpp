// SPDX-License-Identifier: MIT
#include "frontends/web/high_score_store.h"

// The native test build compiles this file too; all of it talks to the page.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "core/game/game.h"

namespace {

EM_JS(char*, page_load_scores, (), {
  const text = CoilPage.loadScores();
  return text ? allocateUTF8(text) : 0;
});
EM_JS(void, page_save_scores, (const char* text), { CoilPage.saveScores(UTF8ToString(text)); });

bool same(const HighScores& a, const HighScores& b) {
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    const HighScoreEntry &x = a.high_scores[i], &y = b.high_scores[i];
    if (x.hs_units != y.hs_units || x.hs_ten_thousands != y.hs_ten_thousands ||
        x.hs_level != y.hs_level || x.hs_initials != y.hs_initials)
      return false;
  }
  return true;
}

}  // namespace

void HighScoreStore::keep() {
  if (!loaded_) {
    // The game fills in its fresh table at its first start; the stored one replaces it then.
    if (g_.state.first_start != 0) return;

    loaded_ = true;
    if (char* text = page_load_scores()) {
      HighScores table;
      std::string error;
      // A damaged or foreign text is left alone: the page plays with a fresh table.
      if (parse_high_scores(text, table, error)) g_.scores = table;
      std::free(text);
    }
    saved_ = g_.scores;
    return;
  }
  if (same(saved_, g_.scores)) return;
  saved_ = g_.scores;
  page_save_scores(format_high_scores(saved_).c_str());
}
#endif
