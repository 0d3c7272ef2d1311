// SPDX-License-Identifier: MIT
// The high-score table: the twelve best scores of the run with initials and level, the entry
// of initials after a game, and the display of the table.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// --- Kept between runs (--scores FILE) ---
// The table in a file of ours: a version line, then the twelve entries best first, one a line:
// score, level and the initials in double quotes ("ABC"; bytes other than printable ASCII, and
// '"' and '\\', as \xNN; zero bytes at the end left out). Lines starting with '#' are comments.
std::string format_high_scores(const HighScores& table);
// Reads such a text; false, with `error`, unless it is one of ours, whole and in order.
bool parse_high_scores(std::string_view text, HighScores& table, std::string& error);

// The file behind the table. A missing file gives a fresh table; a damaged or foreign one is
// reported once and left alone: the run plays with a fresh table and never writes over it.
class ScoreFile {
 public:
  ScoreFile(std::string path, std::string program);
  // Reads the file. Returns false when it is there but is not a table of ours.
  bool read();
  // Puts the table read into `table` (no change when there was none).
  void restore(HighScores& table) const;
  // Starts from `table` instead of a file's (a replay's recorded table); nothing is written.
  void start_from(const HighScores& table);
  // A game that goes on from a replayed moment starts from the table its run started from
  // (none: a fresh one). While `replaying` says so nothing is written; afterwards the file is
  // written only while it still holds the table the game had, so nothing in it is lost.
  void resume_from(const HighScores* table, std::function<bool()> replaying);
  // Writes `table`, replacing the file whole; false when it could not (said once).
  bool write(const HighScores& table);
  bool usable() const { return usable_; }
  // The table the game starts from, when it is not a fresh one.
  const HighScores* starting_table() const { return have_table_ ? &table_ : nullptr; }

 private:
  std::string path_, program_;
  bool usable_ = true;
  bool have_table_ = false;
  bool write_failed_ = false;
  HighScores table_;
  std::function<bool()> replaying_;
  bool guarded_ = false;
  std::optional<std::string> expected_;  // the file's table as the game last had it; none: no file
  bool holds_expected() const;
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
