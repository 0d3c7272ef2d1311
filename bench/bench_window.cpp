// SPDX-License-Identifier: MIT
// The window's picture path on the CPU: enlarging the whole picture, and what a tick's changes
// cost to show (under SDL's dummy video driver, so without the X server's share).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/pc/display.h"
#include "core/pc/scaling.h"
#include "frontends/sdl/presenter.h"

namespace {

std::vector<std::uint32_t> busy_picture() {
  std::array<std::uint8_t, SCREEN_BYTES> screen{};
  for (int i = 0; i < SCREEN_BYTES; ++i) screen[std::size_t(i)] = std::uint8_t(i * 37 + i / 80);
  std::vector<std::uint32_t> rgb(SCREEN_W * SCREEN_H);
  decode_screen(screen, 0, rgb.data());
  return rgb;
}

// Arguments: output width and height.
void BM_ScaleWholePicture(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const std::vector<std::uint32_t> rgb = busy_picture();
  Scaler scaler;
  scaler.resize(w, h);
  std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
  for (auto _ : state) {
    scaler.scale(rgb.data(), 0, w, 0, h, out.data(), w);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_ScaleWholePicture)
    ->Args({960, 720})
    ->Args({960, 600})
    ->Args({1280, 960})
    ->Unit(benchmark::kMicrosecond);

// Three serpents' worth of changed bytes a frame, in a 960 x 720 window.
void BM_PresentATick(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 960, 720, 0);
  Presenter presenter(window, true);
  ScreenMemory screen{};
  presenter.present(screen, 0);
  unsigned n = 0;
  for (auto _ : state) {
    for (int s = 0; s < 3; ++s) {
      const unsigned at = (n * 3 + unsigned(s) * 2731) % 7900;
      for (unsigned row = 0; row < 8; ++row) {
        for (unsigned b = 0; b < 3; ++b) screen[(at + row * 80 + b) % 8000] ^= 0x5A;
      }
    }
    ++n;
    presenter.present(screen, 0);
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PresentATick)->Unit(benchmark::kMicrosecond);

}  // namespace
