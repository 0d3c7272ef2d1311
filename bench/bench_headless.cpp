// SPDX-License-Identifier: MIT
// A whole headless run of the game as the command line makes it: an hour of emulated time
// without keys (a game nobody plays, then demonstrations), with no output, with --trace and
// with --wav, and with a screenshot at its end (the screen then seen: drawn all along). The
// counter x_real_time is emulated time over wall time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "run/run.h"

namespace {

constexpr ProgramInfo BENCH_GAME = {"game", "", true, false, ""};
constexpr double RUN_S = 3600;

void BM_HeadlessHour(benchmark::State& state, const char* output) {
  std::string file = (std::filesystem::temp_directory_path() / "coil_bench_output").string();
  std::vector<std::string> args = {"game", "--headless", "--seed", "1", "--stop-after", "3600"};
  if (*output) args.insert(args.end(), {output, file});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  for (auto _ : state) {
    int status = run_program(int(argv.size()), argv.data(), BENCH_GAME, [](RunContext& ctx) {
      Game g(ctx.machine);
      g.trace = ctx.trace;
      game_main(g);
    });
    if (status != 0) state.SkipWithError("the run failed");
    // A fresh file each time, as a new run writes one; removing the old one is not timed.
    state.PauseTiming();
    std::remove(file.c_str());
    state.ResumeTiming();
  }
  state.counters["x_real_time"] =
      benchmark::Counter(RUN_S * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_HeadlessHour, no_output, "")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HeadlessHour, trace, "--trace")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HeadlessHour, wav, "--wav")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HeadlessHour, screenshot, "--screenshot")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
