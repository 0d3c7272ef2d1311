// SPDX-License-Identifier: MIT
#include "platform/web/high_score_store.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "game/game.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {
// Turns the high-score table into versioned text and back, and in the Emscripten build keeps it in
// step with the page's storage. keep() is called repeatedly: its first call after the game has its
// fresh table loads the stored text over it, and later calls write only when the table differs
// from saved_, the copy taken at the last load or save. Text that fails to parse leaves the game's
// own table in place. A loaded string arrives as heap memory, which keep() frees.
EM_JS(char*, page_load_scores, (), {
  const text = CoilPage.loadScores();
  return text ? allocateUTF8(text) : 0;
});
EM_JS(void, page_save_scores, (const char* text), { CoilPage.saveScores(UTF8ToString(text)); });
}  // namespace
#endif

namespace {
constexpr std::string_view VERSION_LINE = "coilrunner high scores 1\n";

}  // namespace

std::string format_high_scores(const HighScores& table) {
  std::string out(VERSION_LINE);
  for (const HighScoreEntry& e : table.high_scores) {
    out += std::to_string(e.hs_ten_thousands) + ' ' + std::to_string(e.hs_units) + ' ' +
           std::to_string(e.hs_level);
    for (int i = 0; i < 3; ++i) out += ' ' + std::to_string(e.hs_initials[std::size_t(i)]);
    out += '\n';
  }
  return out;
}

std::optional<HighScores> parse_high_scores(std::string_view text) {
  if (text.substr(0, VERSION_LINE.size()) != VERSION_LINE) return std::nullopt;
  std::istringstream in{std::string(text.substr(VERSION_LINE.size()))};
  // Rows go into a local table, so a bad number in a late row yields nothing rather than a
  // half-filled table.
  HighScores table;
  for (HighScoreEntry& e : table.high_scores) {
    long v[6];
    for (long& x : v)
      if (!(in >> x)) return std::nullopt;
    for (int i = 0; i < 3; ++i)
      if (v[i] < -32768 || v[i] > 32767) return std::nullopt;
    for (int i = 3; i < 6; ++i)
      if (v[i] < 0 || v[i] > 255) return std::nullopt;
    e.hs_ten_thousands = std::int16_t(v[0]);
    e.hs_units = std::int16_t(v[1]);
    e.hs_level = std::int16_t(v[2]);
    e.hs_initials = {std::uint8_t(v[3]), std::uint8_t(v[4]), std::uint8_t(v[5]), 0};
  }
  std::string rest;
  // Extraction skips whitespace, so the final newline passes, but one more word, such as the start
  // of an extra row, rejects the text.
  if (in >> rest) return std::nullopt;
  return table;
}

#ifdef __EMSCRIPTEN__
namespace {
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
      if (auto table = parse_high_scores(text)) g_.scores = *table;
      std::free(text);
    }
    // Taken even when nothing was stored or it did not parse, so a fresh table is not written
    // until it changes.
    saved_ = g_.scores;
    return;
  }
  if (same(saved_, g_.scores)) return;
  saved_ = g_.scores;
  page_save_scores(format_high_scores(saved_).c_str());
}
#endif
