// SPDX-License-Identifier: MIT
// --scores: the high-score table kept in a file between runs, for players who want their scores
// back.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/game/scores/scores.h"

// The file behind the table. A missing file gives a fresh table; a damaged or foreign one is
// reported once and left alone: the run plays with a fresh table and never writes over it.
class ScoreFile : public ScoreKeeper {
 public:
  ScoreFile(std::string path, std::string program);
  // Reads the file. Returns false when it is there but is not a table of ours.
  bool read();
  // Puts the table read into `table` (no change when there was none).
  void restore(HighScores& table) override;
  // Starts from `table` instead of a file's (a replay's recorded table); nothing is written.
  void start_from(const HighScores& table);
  // A game that goes on from a replayed moment starts from the table its run started from
  // (none: a fresh one). While `replaying` says so nothing is written; afterwards the file is
  // written only while it still holds the table the game had, so nothing in it is lost.
  void resume_from(const HighScores* table, std::function<bool()> replaying);
  // Writes `table`, replacing the file whole; false when it could not (said once).
  bool write(const HighScores& table);
  void keep(const HighScores& table) override { write(table); }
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
