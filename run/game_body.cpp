// SPDX-License-Identifier: MIT
#include <functional>
#include <optional>
#include <string>

#include "core/game/game.h"
#include "core/pc/heap_route.h"
#include "run/bodies.h"
#include "run/score_file.h"
#include "run/user_dirs.h"

namespace {

// The table the game starts from, when it is not a fresh one: saves keep it, and going back
// starts from it again.
void note_starting_table(RunContext& ctx, const HighScores& table) {
  for (const std::string& line : high_score_comments(table)) {
    if (ctx.recorder) ctx.recorder->comment(line);
    if (!ctx.start_comments) continue;
    AllocateBeside there(ctx.start_comments);
    ctx.start_comments->push_back(line);
  }
}

// The front end's own keeper, used as the player's file is: a run that goes on from a replayed
// moment starts from the table its run started from, keeps nothing while it replays, and
// afterwards keeps the table only while the keeper still holds the one the game had, so that
// nothing kept since is lost.
class HandedKeeper final : public ScoreKeeper {
 public:
  HandedKeeper(RunContext& ctx, std::optional<HighScores> recorded)
      : ctx_(ctx), recorded_(std::move(recorded)) {}

  void restore(HighScores& table) override {
    const std::string fresh = format_high_scores(table);
    if (!ctx_.resumed)
      ctx_.score_keeper->restore(table);
    else if (recorded_)
      table = *recorded_;
    expected_ = format_high_scores(table);
    if (expected_ != fresh) note_starting_table(ctx_, table);
  }

  void keep(const HighScores& table) override {
    const std::string text = format_high_scores(table);
    if (lost_ || (ctx_.resumed && !holds_expected())) {
      lost_ = true;
      return;
    }
    expected_ = text;
    if (!ctx_.machine.replaying()) ctx_.score_keeper->keep(table);
  }

 private:
  // A keeper with nothing kept leaves the table as it is: that counts as holding it.
  bool holds_expected() const {
    if (ctx_.machine.replaying()) return true;  // kept already when it was played
    HighScores now;
    std::string error;
    if (!parse_high_scores(expected_, now, error)) return false;
    ctx_.score_keeper->restore(now);
    return format_high_scores(now) == expected_;
  }

  RunContext& ctx_;
  std::optional<HighScores> recorded_;
  std::string expected_;
  bool lost_ = false;
};

// Tells the run when a game the player played is finished, and which of the run's games it
// was; keeps the table as `inner`.
class FinishingKeeper final : public ScoreKeeper {
 public:
  FinishingKeeper(const Game& g, ScoreKeeper& inner, const std::function<void(bool, int)>& finished)
      : g_(g), inner_(inner), finished_(finished) {}
  void restore(HighScores& table) override { inner_.restore(table); }
  void keep(const HighScores& table) override { inner_.keep(table); }
  void game_finished(const HighScores& table, bool entered) override {
    inner_.game_finished(table, entered);
    if (finished_) finished_(entered, int(g_.player_games));
  }

 private:
  const Game& g_;
  ScoreKeeper& inner_;
  const std::function<void(bool, int)>& finished_;
};

// The game with `keeper`, which the run hears from when the table has been shown.
void play(Game& g, RunContext& ctx, ScoreKeeper& keeper) {
  FinishingKeeper shown(g, keeper, ctx.game_finished);
  g.score_keeper = &shown;
  game_main(g);
}

}  // namespace

void game_body(RunContext& ctx) {
  Game g(ctx.machine);
  g.trace = ctx.trace;
  // A replay starts from the table its recording started from, and keeps no file unless
  // --scores names one.
  std::optional<HighScores> recorded;
  if (ctx.script_comments) recorded = recorded_high_scores(*ctx.script_comments, "game");
  if (ctx.score_keeper) {
    HandedKeeper keeper(ctx, std::move(recorded));
    play(g, ctx, keeper);
    return;
  }
  std::string path = scores_file(ctx.options, user_dirs());
  if (recorded && ctx.options.scores.empty() && !ctx.resumed) path.clear();
  ScoreFile scores(path, "game");
  if (ctx.resumed)
    scores.resume_from(recorded ? &*recorded : nullptr);
  else if (!path.empty())
    scores.read();
  else if (recorded)
    scores.start_from(*recorded);
  scores.write_nothing_while([&m = ctx.machine] { return m.replaying(); });
  if (scores.starting_table()) note_starting_table(ctx, *scores.starting_table());
  // A lost entry is said on the terminal, noted to the player, and makes the run's status 1:
  // at once, since going back may start a new body or put an earlier one back, and the entry
  // stays lost all the same.
  scores.on_lost([&ctx](const std::string&) {
    ctx.entry_lost = true;
    if (ctx.note) ctx.note("High score not saved: see the terminal");
  });
  play(g, ctx, scores);
}
