// SPDX-License-Identifier: MIT
// The costs that matter for speed: sprite blits, the frame, decoding the screen for display,
// and a headless second of emulated time with typical work.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/pc/display.h"
#include "core/services/pixel_art.h"
#include "core/services/services.h"
#include "support/test_support.h"

namespace {

constexpr auto SEGMENT =
    sprite_record(picture<8, 12>({"..22222222..", ".2233333322.", "223222222322", "222222222222",
                                  "222222222222", "223222222322", ".2233333322.", "..22222222.."}));

void BM_BlitSegment(benchmark::State& state) {
  TestMachine m;
  std::uint16_t o = 0;
  for (auto _ : state) {
    blit_copy(m, SEGMENT.data(), o);
    o = std::uint16_t((o + 81) & 0x3FFF);
  }
  benchmark::DoNotOptimize(m.screen());
}
BENCHMARK(BM_BlitSegment);

void BM_PlayfieldFrame(benchmark::State& state) {
  TestMachine m;
  for (auto _ : state) draw_playfield_frame(m);
  benchmark::DoNotOptimize(m.screen());
}
BENCHMARK(BM_PlayfieldFrame);

void BM_DecodeScreen(benchmark::State& state) {
  TestMachine m;
  for (int i = 0; i < SCREEN_BYTES; ++i) m.vram(unsigned(i)) = std::uint8_t(i * 37);
  std::vector<std::uint32_t> out(SCREEN_W * SCREEN_H);
  for (auto _ : state) decode_screen(m.screen(), 1, out.data());
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_DecodeScreen);

// About what one second of play does: 100 ticks of 20 segment blits, a click and the pacing.
void BM_EmulatedSecond(benchmark::State& state) {
  TestMachine m;
  for (auto _ : state) {
    for (int tick = 0; tick < 100; ++tick) {
      for (int s = 0; s < 20; ++s) blit_copy(m, SEGMENT.data(), std::uint16_t(881 + s * 4 + tick));
      sound_tone(m, 1, 5);
      delay(m, 100, 0);
      key_waiting(m);
    }
  }
  benchmark::DoNotOptimize(m.screen());
}
BENCHMARK(BM_EmulatedSecond);

}  // namespace

#include "core/game/game.h"

namespace {

// One second of emulated play of the real game, headless: the maze, three enemies, eggs, frog.
void BM_GameSecond(benchmark::State& state) {
  TestMachine m;
  Game g(m);
  m.set_tick_base(1);
  start_game(g);
  for (auto _ : state) {
    std::uint64_t end = m.now_ns() + 1'000'000'000ULL;
    while (m.now_ns() < end) {
      game_tick(g);
      if (g.state.game_ended) start_game(g);
    }
  }
  state.counters["ticks"] = benchmark::Counter(double(g.ticks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GameSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The walls of one maze, column by column, as every level and demonstration begins.
void BM_DrawMaze(benchmark::State& state) {
  TestMachine m;
  Game g(m);
  g.state.maze_number = 3;
  for (auto _ : state) draw_maze(g);
  benchmark::DoNotOptimize(m.screen());
}
BENCHMARK(BM_DrawMaze)->Unit(benchmark::kMicrosecond);

}  // namespace
