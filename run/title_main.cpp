// SPDX-License-Identifier: MIT
// The title program: shows the title until a key is pressed, then starts the game.
#include "core/title/title.h"
#include "run/run.h"

namespace {

constexpr ProgramInfo TITLE_INFO = {
    "title", "Coilrunner title: shows the title, then starts the game when a key is pressed.",
    false, true, nullptr};

}  // namespace

int main(int argc, char** argv) {
  return run_program(argc, argv, TITLE_INFO, [](RunContext& ctx) {
    Title t(ctx.machine);
    const Options& o = ctx.options;
    t.game_path = o.game.empty() ? own_directory(ctx.argv0) + "/game" : o.game;
    t.game_args = passed_on_options(o);
    t.headless = o.headless;
    t.stop_after_ns = o.stop_after_ns;
    title_main(t);
  });
}
