// SPDX-License-Identifier: MIT
#include "core/title/title.h"
#include "run/bodies.h"

void title_body(RunContext& ctx) {
  Title t(ctx.machine);
  t.options = &ctx.options;
  t.argv0 = ctx.argv0;
  title_main(t);
}
