// SPDX-License-Identifier: MIT
#include "run/score_file.h"

#include <utility>

#include "core/pc/text.h"
#include "run/files.h"

namespace {

// Applies to the read at the start and to the one in each merge.
constexpr std::size_t LARGEST_TABLE = 64 * 1024;
// Another game holds the lock only while it writes a few hundred bytes.
constexpr int LOCK_WAIT_MS = 10'000;

HighScores fresh_table() {
  HighScores t;
  for (HighScoreEntry& e : t.high_scores) e.hs_initials = {'-', '-', '-', 0};
  return t;
}

// The entries of `now` that `before` does not hold: what the game entered since.
std::vector<HighScoreEntry> entries_added(const HighScores& before, const HighScores& now) {
  // Each old row can account for one new row only, so equal entries are counted: with A, B before
  // and A, A, B now, the second A is new. Rows that fell off the table are ignored.
  std::array<bool, HIGH_SCORE_ROWS> matched{};
  std::vector<HighScoreEntry> added;
  for (const HighScoreEntry& e : now.high_scores) {
    int j = 0;
    while (j < HIGH_SCORE_ROWS && (matched[j] || !(before.high_scores[j] == e))) ++j;
    if (j < HIGH_SCORE_ROWS)
      matched[j] = true;
    else
      added.push_back(e);
  }
  return added;
}

}  // namespace

ScoreFile::ScoreFile(std::string path, std::string program)
    : path_(std::move(path)), program_(std::move(program)), seen_(fresh_table()) {}

bool ScoreFile::read() {
  std::string text, error;
  switch (read_small_file(path_, text, error, LARGEST_TABLE)) {
    // No file is no error: have_table_ stays false, and restore() then leaves the game's table
    // alone.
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
  // Stops write() for the rest of the run, which is what keeps the unreadable file untouched.
  usable_ = false;
  say(program_, "cannot use the high scores in " + error +
                    "; playing with a fresh table, the file is left as it is");
  return false;
}

void ScoreFile::start_from(const HighScores& table) {
  table_ = table;
  have_table_ = true;
  // With an empty path write() returns before it merges.
  path_.clear();
}

void ScoreFile::resume_from(const HighScores* table) {
  // Unlike start_from(), the path is kept, so entries played from here on still reach the file.
  if (!table) return;
  table_ = *table;
  have_table_ = true;
}

void ScoreFile::restore(HighScores& table) {
  if (have_table_) table = table_;
  // Sets the baseline for write(): rows the game starts with are not taken for new entries.
  seen_ = table;
}

bool ScoreFile::write(const HighScores& table) {
  const std::vector<HighScoreEntry> added = entries_added(seen_, table);
  // Moved on before the early returns, so entries met during a replay do not look new once it is
  // over.
  seen_ = table;
  if (!usable_ || path_.empty()) return false;
  if (replaying_ && replaying_()) return true;
  return added.empty() || merge(added);
}

bool ScoreFile::merge(const std::vector<HighScoreEntry>& added) {
  std::string target, error, text;
  FileLock lock;
  // The lock is taken before the table is read. Otherwise two games could read the same table, and
  // the second to write would drop the first one's entry. Links are followed first, so every link
  // to a table leads to the same lock.
  if (!follow_links(path_, target, error) || !lock.take(target + ".lock", LOCK_WAIT_MS, error))
    return fail("cannot save the high scores: " + error);
  // What the file holds now: another game may have added its entries since this one started.
  HighScores now = fresh_table();
  switch (read_small_file(target, text, error, LARGEST_TABLE)) {
    case ReadResult::missing: break;
    case ReadResult::failed: return fail("cannot save the high scores: " + error);
    case ReadResult::ok:
      if (parse_high_scores(text, now, error)) break;
      // The file changed into something else during the run; later calls of write() leave it alone
      // too.
      usable_ = false;
      return fail("the high scores of this game are not saved: " + path_ +
                  " is no longer a high-score table of this version (" + error +
                  "); it is left as it is");
  }
  for (const HighScoreEntry& e : added) add_high_score(now, e);
  if (!replace_kept_file(target, format_high_scores(now), error))
    return fail("cannot save the high scores: " + error);
  return true;
}

bool ScoreFile::fail(const std::string& line) {
  // lost_ is never cleared, so only the first failure is reported, while every failure returns
  // false.
  if (!lost_) {
    say(program_, line);
    if (tell_) tell_(line);
  }
  lost_ = true;
  return false;
}
