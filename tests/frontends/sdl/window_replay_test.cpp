// SPDX-License-Identifier: MIT
// A replay running ahead in the window (a load far out): the window still hears its events and
// shows how far the replay has got.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "frontends/sdl/sdl_test_support.h"

namespace {

constexpr std::uint64_t S = 1'000'000'000;
constexpr std::uint64_t HOUR = 3600 * S;

SDL_Event quit_event() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

TEST_F(WindowTest, ALongReplayShowsItsProgressAndAKeyOrACloseDuringItIsHeard) {
  TestWindow w;
  Font solid;
  for (auto& glyph : solid.glyphs) glyph.fill(0xFF);
  w.set_font(solid);
  w.replay_until(100'000 * HOUR);
  const auto start = std::chrono::steady_clock::now();
  std::string progress;
  // Once the progress shows, keys are typed and the window is closed; the run must end well
  // before the replay's end, and much sooner than ten seconds of real time.
  w.add_clock_hook(S, [&](std::uint64_t now) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) throw RunEnded{99};
    if (progress.empty() && w.message().rfind("Replaying: ", 0) == 0) {
      progress = w.message();
      push_events({key_down(SDLK_a, SDL_SCANCODE_A), text_input("a"),
                   key_down(SDLK_F9, SDL_SCANCODE_F9), quit_event()});
    }
    return now + S;
  });
  bool asked = false;
  w.set_replay_keys([&](WindowKey) { asked = true; });
  int status = -1;
  try {
    for (;;) w.charge(10'000'000);
  } catch (const RunEnded& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_LT(w.now_ns(), w.live_ns());
  EXPECT_EQ(w.keys_pushed(), 0u);
  EXPECT_FALSE(asked) << "a window key acted at a moment the host's speed chose";
  int percent = -1;
  ASSERT_EQ(std::sscanf(progress.c_str(), "Replaying: %d %%", &percent), 1) << progress;
  EXPECT_GE(percent, 0);
  EXPECT_LT(percent, 100);
  // The progress is drawn over the picture, not only noted.
  int pw = 0, ph = 0;
  const auto pixels = w.shown_pixels(pw, ph);
  bool inked = false;
  for (std::uint32_t p : pixels) inked = inked || p == 0xF0F0F0;
  EXPECT_TRUE(inked);
}

}  // namespace
