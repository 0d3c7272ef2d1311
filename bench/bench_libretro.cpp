// SPDX-License-Identifier: MIT
// The libretro core as a front end drives it: one frame of play, and one state saved and
// loaded again (what rewind and run-ahead do every frame), in the golden played game.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frontends/libretro/retro_host.h"
#include "support/test_support.h"

namespace {

const std::string CORE = COIL_LIBRETRO_CORE;
const std::string PLAYED = COIL_SOURCE_DIR "/tests/golden/played.keys";

// A host 60 s into the played game.
RetroHost& host_in_play() {
  static RetroHost host(CORE, temp_path("bench-libretro"));
  static bool loaded = [] {
    const bool ok = host.load(PLAYED);
    host.run(3600);
    return ok;
  }();
  (void)loaded;
  return host;
}

void BM_RetroRun(benchmark::State& state) {
  RetroHost& host = host_in_play();
  for (auto _ : state) host.run(1);
}
BENCHMARK(BM_RetroRun)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_RetroStateRoundTrip(benchmark::State& state) {
  RetroHost& host = host_in_play();
  std::vector<std::uint8_t> saved;
  for (auto _ : state) {
    host.serialize(saved);
    benchmark::DoNotOptimize(host.unserialize(saved));
  }
  state.counters["state_bytes"] = double(saved.size());
}
BENCHMARK(BM_RetroStateRoundTrip)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace
