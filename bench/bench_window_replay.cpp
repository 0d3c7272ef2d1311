// SPDX-License-Identifier: MIT
// A load in the window: the replay of 30 minutes of the game ahead of play, through the window
// machine's fast path (under SDL's dummy drivers), where the window is looked at now and then.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "core/game/game.h"
#include "frontends/sdl/window_machine.h"

namespace {

constexpr std::uint64_t S = 1'000'000'000;

void BM_WindowReplay30Minutes(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  WindowConfig c;
  c.scale = 1;
  c.mute = true;
  c.gamepad = false;
  c.stop_after_ns = 1800 * S;
  for (auto _ : state) {
    WindowMachine m(c, {});
    m.set_tick_base(1);
    m.replay_until(1800 * S);
    Game g(m);
    try {
      game_main(g);
    } catch (const RunEnded&) {
    }
    benchmark::DoNotOptimize(m.now_ns());
  }
}
BENCHMARK(BM_WindowReplay30Minutes)->Unit(benchmark::kMillisecond);

}  // namespace
