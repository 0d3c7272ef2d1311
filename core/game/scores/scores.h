// SPDX-License-Identifier: MIT
// The high-score table: the twelve best scores of the run with initials and level, the entry
// of initials after a game, and the display of the table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Game;

inline constexpr int HIGH_SCORE_ROWS = 12;

struct HighScoreEntry {
  std::int16_t hs_units = 0;
  std::int16_t hs_ten_thousands = 0;
  std::int16_t hs_level = 0;
  std::array<std::uint8_t, 4> hs_initials{};
  bool operator==(const HighScoreEntry&) const = default;
};

struct HighScores {
  std::array<HighScoreEntry, HIGH_SCORE_ROWS> high_scores{};
};

// Where the entry of initials shows itself, for a front end that helps the player type them:
// its prompt, and the typing row with its places, a dash each until typed.
inline constexpr const char* ENTRY_PROMPT = "Please type your initials";
inline constexpr std::uint8_t ENTRY_PROMPT_ROW = 8, ENTRY_PROMPT_COL = 7;
inline constexpr std::uint8_t ENTRY_ROW = 10, ENTRY_COL = 17;
inline constexpr int ENTRY_PLACES = 3;

void init_high_scores(Game& g);
void show_high_scores(Game& g);
void enter_high_score(Game& g);

// The game's order: the row a score of `ten_thousands` and `units` goes in (below every entry
// it does not beat, so an equal score ranks under the older one), or -1 when it beats not even
// the last row.
int high_score_place(const HighScores& table, std::int16_t ten_thousands, std::int16_t units);
// Puts `e` in row `place`; the rows below move down and the last one drops off.
void insert_high_score(HighScores& table, int place, const HighScoreEntry& e);
// Adds `e` where the game would have put it; false when it does not make the table.
bool add_high_score(HighScores& table, const HighScoreEntry& e);

// --- Kept between runs (--scores FILE, the page's storage) ---
// The table in a file of ours: a version line, then the twelve entries best first, one a line:
// score, level and the initials in double quotes ("ABC"; bytes other than printable ASCII, and
// '"' and '\\', as \xNN; zero bytes at the end left out). Lines starting with '#' are comments.
std::string format_high_scores(const HighScores& table);
// Reads such a text; false, with `error`, unless it is one of ours, whole and in order.
bool parse_high_scores(std::string_view text, HighScores& table, std::string& error);

// Where the table is kept between runs (the run's file, the page's storage).
class ScoreKeeper {
 public:
  virtual ~ScoreKeeper() = default;
  // At the first start, once the fresh table is set up: the kept table, if there is one,
  // replaces it.
  virtual void restore(HighScores& table) = 0;
  // The table has changed.
  virtual void keep(const HighScores& table) = 0;
  // A game the player played is finished: its entry typed in and the table shown with it
  // (`entered`), or it did not make the table.
  virtual void game_finished(const HighScores&, bool /*entered*/) {}
};

// Keeps nothing: the game starts from `table` when there is one (a replay's recorded table).
class StartingTable : public ScoreKeeper {
 public:
  explicit StartingTable(std::optional<HighScores> table) : table_(std::move(table)) {}
  void restore(HighScores& table) override {
    if (table_) table = *table_;
  }
  void keep(const HighScores&) override {}

 private:
  std::optional<HighScores> table_;
};

// A recording keeps the table its game started from, so that the replay starts from it too:
// comment lines "high-score SCORE LEVEL "INITIALS"", best first.
std::vector<std::string> high_score_comments(const HighScores& table);
// The table of such comments; nothing when there are none. A damaged set is said once on
// standard error, and the replay starts from a fresh table.
std::optional<HighScores> recorded_high_scores(const std::vector<std::string>& comments,
                                               const std::string& program);

// The game's hooks: after the table is set up at the first start, and after it changes.
void restore_high_scores(Game& g);
void keep_high_scores(Game& g);
