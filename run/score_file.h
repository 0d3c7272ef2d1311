// SPDX-License-Identifier: MIT
// --scores: the high-score table kept in a file between runs, for players who want their scores
// back. Several games may share the file at once (two windows, a window and a headless run).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/game/scores/scores.h"

// The file behind the table. A missing file gives a fresh table; a damaged or foreign one is
// reported once and left alone: the run plays with a fresh table and never writes over it.
//
// Each new entry is merged into the file as it is then, under a lock beside it (FILE.lock):
// the table in the file, whoever wrote it last, plus this game's new entries in the game's
// order. The game's own table on the screen stays as it played, so a recording replays the
// same. A symbolic link keeps pointing at the table, and the table keeps its mode.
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
  // (none: a fresh one).
  void resume_from(const HighScores* table);
  // Nothing is written while `replaying` says so: those entries were saved when they were
  // played (a game going on from a replayed moment, a run put back to an earlier one).
  void write_nothing_while(std::function<bool()> replaying) { replaying_ = std::move(replaying); }
  // Merges the entries `table` has gained since the last call into the file; false when they
  // could not be saved (said once on standard error, and to `on_lost`).
  bool write(const HighScores& table);
  void keep(const HighScores& table) override { write(table); }
  // Called once, with the line said, when an entry could not be saved.
  void on_lost(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }
  bool usable() const { return usable_; }
  // Whether an entry of this game is not in the file.
  bool lost() const { return lost_; }
  // The table the game starts from, when it is not a fresh one.
  const HighScores* starting_table() const { return have_table_ ? &table_ : nullptr; }

 private:
  std::string path_, program_;
  bool usable_ = true;
  bool have_table_ = false;
  bool lost_ = false;
  HighScores table_;
  HighScores seen_;  // the game's table as last kept
  std::function<bool()> replaying_;
  std::function<void(const std::string&)> tell_;
  bool merge(const std::vector<HighScoreEntry>& added);
  bool fail(const std::string& line);
};
