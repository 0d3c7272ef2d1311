// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "core/pc/machine.h"

namespace {
constexpr std::uint64_t MS = 1'000'000;
constexpr std::size_t SAMPLES_PER_MS = 48;

// A machine with no backend of its own, so that nothing flushes but the test.
struct CapturingMachine : Machine {
  CapturingMachine() {
    set_plays_sound(true);
    tone(1193, 100);  // 45 ms; the clock ends there
  }
  std::vector<float> got;
  void on_event() override { next_event_ = ~std::uint64_t{0}; }
  void wait_for_key() override {}
  void play_samples(const std::vector<float>& samples) override {
    got.insert(got.end(), samples.begin(), samples.end());
  }
};
}  // namespace

TEST(FlushSoundUntil, RendersNoFurtherThanAskedNorPastTheClock) {
  CapturingMachine chunked;
  chunked.flush_sound_until(10 * MS);
  EXPECT_EQ(chunked.got.size(), 10 * SAMPLES_PER_MS);
  chunked.flush_sound_until(5 * MS);  // already rendered
  EXPECT_EQ(chunked.got.size(), 10 * SAMPLES_PER_MS);
  chunked.flush_sound_until(1000 * MS);
  EXPECT_EQ(chunked.got.size(), 45 * SAMPLES_PER_MS);

  CapturingMachine whole;
  whole.flush_sound();
  EXPECT_EQ(chunked.got, whole.got);
}
