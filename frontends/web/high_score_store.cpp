// SPDX-License-Identifier: MIT
#include "frontends/web/high_score_store.h"

// The native test build compiles this file too; all of it talks to the page.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace {

EM_JS(char*, page_load_scores, (), {
  const text = CoilPage.loadScores();
  return text ? allocateUTF8(text) : 0;
});
EM_JS(void, page_save_scores, (const char* text), { CoilPage.saveScores(UTF8ToString(text)); });

}  // namespace

void HighScoreStore::restore(HighScores& table) {
  char* text = page_load_scores();
  if (!text) return;
  HighScores stored;
  std::string error;
  // A damaged or foreign text is left alone: the page plays with a fresh table.
  if (parse_high_scores(text, stored, error)) table = stored;
  std::free(text);
}

void HighScoreStore::keep(const HighScores& table) {
  page_save_scores(format_high_scores(table).c_str());
}
#endif
