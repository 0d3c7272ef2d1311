// SPDX-License-Identifier: MIT
// The game program.
#include <optional>
#include <string>

#include "core/game/game.h"
#include "run/run.h"
#include "run/score_file.h"
#include "run/user_dirs.h"

namespace {

constexpr const char* KEYS_HELP =
    "Keys during a game:\n"
    "  a z k l        steer up, down, left, right (the arrow keys too)\n"
    "  h              show the high-score table\n"
    "  s              sound on or off\n"
    "  -  +           slower, faster again\n"
    "  p              the other colour scheme\n"
    "  n              abandon the game and start a new one\n"
    "  Esc            pause until the next key\n"
    "In a demonstration any key starts a game; h shows the table.\n";

constexpr ProgramInfo GAME_INFO = {"game", "Coilrunner: steer your serpent through twenty mazes.",
                                   true, false, KEYS_HELP};

}  // namespace

int main(int argc, char** argv) {
  return run_program(argc, argv, GAME_INFO, [](RunContext& ctx) {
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
  });
}
