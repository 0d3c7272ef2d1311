// SPDX-License-Identifier: MIT
#include <optional>
#include <string>

#include "core/game/game.h"
#include "run/bodies.h"
#include "run/score_file.h"
#include "run/user_dirs.h"

void game_body(RunContext& ctx) {
  Game g(ctx.machine);
  g.trace = ctx.trace;
  // A replay starts from the table its recording started from, and keeps no file unless
  // --scores names one.
  std::optional<HighScores> recorded;
  if (ctx.script_comments) recorded = recorded_high_scores(*ctx.script_comments, "game");
  std::string path = scores_file(ctx.options, user_dirs());
  if (recorded && ctx.options.scores.empty() && !ctx.resumed) path.clear();
  ScoreFile scores(path, "game");
  if (ctx.resumed)
    scores.resume_from(recorded ? &*recorded : nullptr,
                       [&m = ctx.machine] { return m.replaying(); });
  else if (!path.empty())
    scores.read();
  else if (recorded)
    scores.start_from(*recorded);
  if (scores.starting_table())
    for (const std::string& line : high_score_comments(*scores.starting_table())) {
      if (ctx.recorder) ctx.recorder->comment(line);
      if (ctx.start_comments) ctx.start_comments->push_back(line);
    }
  g.score_keeper = &scores;
  game_main(g);
}
