// SPDX-License-Identifier: MIT
#include "core/title/title.h"
#include "run/bodies.h"

// Fills a Title from the run's options, the game defaulting to "/game" in own_directory's folder,
// then runs title_main.
void title_body(RunContext& ctx) {
  Title t(ctx.machine);
  const Options& o = ctx.options;
  t.game_path = o.game.empty() ? own_directory(ctx.argv0) + "/game" : o.game;
  t.game_args = passed_on_options(o);
  t.headless = o.headless;
  t.stop_after_ns = o.stop_after_ns;
  title_main(t);
}
