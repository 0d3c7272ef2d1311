// SPDX-License-Identifier: MIT
// The speaker's rendering, per emulated second: a steady tone, the beat's clicks, silence.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/pc/machine.h"
#include "core/pc/speaker.h"

namespace {

constexpr std::uint64_t S = 1'000'000'000ULL;

// kind 0: a tone of 440 Hz throughout; 1: a one-unit click of an ultrasonic divisor every
// 10 ms, as the beat plays; 2: nothing. At `pace` 1 the box integral, at any other pace the
// band-limited steps (as the window plays --speed 2).
void speaker_second(benchmark::State& state, double pace) {
  Speaker speaker;
  speaker.set_pace(pace);
  std::vector<float> out;
  std::uint64_t t = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) speaker.tone(t, 2711, S);
    if (state.range(0) == 1)
      for (int i = 0; i < 100; ++i) speaker.tone(t + i * 10'000'000ULL, 5, cost::TONE_UNIT);
    t += S;
    out.clear();
    speaker.render(t, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ns_per_sample"] =
      benchmark::Counter(double(state.iterations()) * Speaker::RATE / pace,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_SpeakerSecond(benchmark::State& state) { speaker_second(state, 1); }
void BM_SpeakerSecondPaced(benchmark::State& state) { speaker_second(state, 2); }
BENCHMARK(BM_SpeakerSecond)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeakerSecondPaced)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
