// SPDX-License-Identifier: MIT
#include <optional>
#include <string>

#include "core/game/game.h"
#include "frontends/sdl/window_machine.h"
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
  // A lost entry is said on the terminal, noted in the window, and makes the run's status 1.
  if (auto* window = dynamic_cast<WindowMachine*>(&ctx.machine))
    scores.on_lost([window](const std::string&) {
      window->show_message("High score not saved: see the terminal");
    });
  g.score_keeper = &scores;
  try {
    game_main(g);
  } catch (RunEnded& end) {
    if (scores.lost() && end.status == 0) end.status = 1;
    throw;
  }
  if (scores.lost()) throw RunEnded{1};
}
