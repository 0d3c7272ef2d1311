// SPDX-License-Identifier: MIT
// Replays: the picture scaled for a video, a headless video export of the played game, and the
// replay that loading a save state of half an hour makes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "core/pc/display.h"
#include "core/pc/trace_writer.h"
#include "frontends/video/scaled_picture.h"
#include "frontends/video/video_export.h"
#include "run/save_state.h"
#include "support/test_support.h"

namespace {

std::vector<ScriptedKey> played_keys() {
  std::string error;
  auto script = parse_key_script(
      read_text_file(std::string(COIL_SOURCE_DIR) + "/tests/golden/played.keys"), error);
  return script ? script->keys : std::vector<ScriptedKey>{};
}

// Runs the game on `m` until its run ends.
void play(Machine& m, TraceWriter* trace) {
  m.set_tick_base(1);
  Game g(m);
  g.trace = trace;
  try {
    game_main(g);
  } catch (const RunEnded&) {
  }
}

void BM_ScalePicture(benchmark::State& state) {
  TestMachine m({}, 14'000'000'000ULL);
  play(m, nullptr);
  std::vector<std::uint32_t> small(SCREEN_W * SCREEN_H);
  decode_screen(m.screen(), m.palette(), small.data());
  ScaledPicture out;
  out.w = int(state.range(0));
  out.h = int(state.range(1));
  for (auto _ : state) scale_picture(small.data(), true, out);
  benchmark::DoNotOptimize(out.pixels.data());
}
BENCHMARK(BM_ScalePicture)->Args({960, 720})->Args({1920, 1440})->Unit(benchmark::kMicrosecond);

// The first `seconds` of the golden played game exported at 960 x 720, as --video does.
void BM_VideoExport(benchmark::State& state) {
  const std::uint64_t seconds = std::uint64_t(state.range(0));
  const std::string path = temp_path("bench.mp4");
  for (auto _ : state) {
    TestMachine m(played_keys(), seconds * 1'000'000'000ULL);
    VideoExport video;
    std::string error;
    // The encoder's code is linked in, as the module holds it.
    std::unique_ptr<VideoWriter> writer(coil_new_video_writer(VIDEO_WRITER_VERSION));
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb+"),
                                                         std::fclose);
    if (!file || !video.start(m, std::move(writer), file.get(), path, 960, 720, true, 0, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    play(m, nullptr);
    if (!video.finish(error)) state.SkipWithError(error.c_str());
  }
  state.counters["x_real_time"] =
      benchmark::Counter(double(seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoExport)->Arg(20)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Loading a save state of 30 minutes: the replay from the start with the trace's digest.
void BM_LoadSave30Minutes(benchmark::State& state) {
  for (auto _ : state) {
    TestMachine m({}, 1800'000'000'000ULL);
    TraceDigest digest;
    TraceWriter trace;
    trace.set_digest(&digest);
    play(m, &trace);
    benchmark::DoNotOptimize(digest.hex());
  }
}
BENCHMARK(BM_LoadSave30Minutes)->Unit(benchmark::kMillisecond);

// The same replay without the digest: what the game's own work costs.
void BM_Replay30Minutes(benchmark::State& state) {
  for (auto _ : state) {
    TestMachine m({}, 1800'000'000'000ULL);
    play(m, nullptr);
  }
}
BENCHMARK(BM_Replay30Minutes)->Unit(benchmark::kMillisecond);

}  // namespace
