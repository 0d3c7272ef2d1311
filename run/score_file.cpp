// SPDX-License-Identifier: MIT
#include "run/score_file.h"

#include <cstdio>
#include <utility>

#include "run/files.h"

ScoreFile::ScoreFile(std::string path, std::string program)
    : path_(std::move(path)), program_(std::move(program)) {}

bool ScoreFile::read() {
  std::string text, error;
  switch (read_small_file(path_, text, error, 64 * 1024)) {
    case ReadResult::missing: return true;
    case ReadResult::failed: break;
    case ReadResult::ok:
      if (parse_high_scores(text, table_, error)) {
        have_table_ = true;
        return true;
      }
      error = path_ + ": " + error;
      break;
  }
  usable_ = false;
  std::fprintf(stderr,
               "%s: cannot use the high scores in %s; playing with a fresh table, the file is "
               "left as it is\n",
               program_.c_str(), error.c_str());
  return false;
}

void ScoreFile::start_from(const HighScores& table) {
  table_ = table;
  have_table_ = true;
  path_.clear();
}

void ScoreFile::resume_from(const HighScores* table, std::function<bool()> replaying) {
  if (table) {
    table_ = *table;
    have_table_ = true;
    expected_ = format_high_scores(table_);
  }
  replaying_ = std::move(replaying);
  guarded_ = true;
}

bool ScoreFile::holds_expected() const {
  std::string text, error;
  HighScores now;
  switch (read_small_file(path_, text, error, 64 * 1024)) {
    case ReadResult::missing: return !expected_;
    case ReadResult::failed: return false;
    case ReadResult::ok:
      return expected_ && parse_high_scores(text, now, error) &&
             format_high_scores(now) == *expected_;
  }
  return false;
}

void ScoreFile::restore(HighScores& table) {
  if (have_table_) table = table_;
}

bool ScoreFile::write(const HighScores& table) {
  if (!usable_ || path_.empty()) return false;
  if (guarded_ && replaying_ && replaying_()) {  // written already when it was played
    expected_ = format_high_scores(table);
    return true;
  }
  if (guarded_ && !holds_expected()) {
    std::fprintf(stderr,
                 "%s: the high scores of this game are not saved: %s has changed since the "
                 "moment it goes on from\n",
                 program_.c_str(), path_.c_str());
    usable_ = false;
    return false;
  }
  if (guarded_) expected_ = format_high_scores(table);
  std::string error;
  if (write_file_atomically(path_, format_high_scores(table), error)) return true;
  if (!write_failed_)
    std::fprintf(stderr, "%s: cannot save the high scores: %s\n", program_.c_str(), error.c_str());
  write_failed_ = true;
  return false;
}
