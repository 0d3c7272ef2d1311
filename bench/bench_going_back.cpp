// SPDX-License-Identifier: MIT
// Going back in the window at 30 minutes (F8): the replay from the start, with the trace passed
// over up to the last note of its place and made again only after it.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/game/game.h"
#include "core/pc/trace_writer.h"
#include "run/save_state.h"
#include "support/test_support.h"

namespace {

constexpr std::uint64_t S = 1'000'000'000;

void run_game(Machine& m, TraceWriter& trace) {
  m.set_tick_base(1);
  Game g(m);
  g.trace = &trace;
  try {
    game_main(g);
  } catch (const RunEnded&) {
  }
}

void BM_Rewind30Minutes(benchmark::State& state) {
  // Where the window's last note before 29:55 lies: 29:30.
  std::uint64_t lines = 0, bytes = 0;
  {
    TestMachine m({}, 1770 * S);
    TraceWriter trace;
    run_game(m, trace);
    lines = trace.lines();
    bytes = trace.bytes();
  }
  for (auto _ : state) {
    TestMachine m({}, 1795 * S);
    TraceWriter trace;
    TraceDigest digest;
    trace.set_digest(&digest);
    trace.restart_at(lines, bytes);
    run_game(m, trace);
    benchmark::DoNotOptimize(digest.hex());
  }
}
BENCHMARK(BM_Rewind30Minutes)->Unit(benchmark::kMillisecond);

}  // namespace
