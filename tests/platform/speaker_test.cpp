// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/wav_writer.h"
#include "support/test_support.h"

namespace {

constexpr std::uint64_t UNIT = cost::TONE_UNIT;

std::vector<float> render(Speaker& s, double seconds) {
  std::vector<float> out;
  s.render(std::uint64_t(seconds * 1e9), out);
  return out;
}

// Sign changes between samples a and b.
int crossings(const std::vector<float>& x, std::size_t a, std::size_t b) {
  int n = 0;
  for (std::size_t i = a + 1; i < b; ++i) n += (x[i - 1] < 0) != (x[i] < 0);
  return n;
}

TEST(Speaker, ATonePlaysAtItsPitch) {
  Speaker s;
  s.tone(0, 2711, 1000 * UNIT);  // 1 193 182 / 2711 = 440.1 Hz for 0.45 s
  auto x = render(s, 0.5);
  // Half a second of samples, a tenth of a second in: 0.2 s holds 88 cycles.
  double hz = crossings(x, 4800, 4800 + 9600) / 2.0 / 0.2;
  EXPECT_NEAR(hz, 440.1, 5.0);
  // Once the cone has settled the wave swings evenly about zero, about LEVEL either way (a
  // little more where the cone lets each half-cycle droop); the first edge from rest goes
  // further, still well clear of clipping.
  float high = *std::max_element(x.begin() + 9600, x.begin() + 19200);
  float low = *std::min_element(x.begin() + 9600, x.begin() + 19200);
  EXPECT_NEAR(high, -low, 0.02);
  EXPECT_GT(high, Speaker::LEVEL);
  EXPECT_LT(high, 1.2 * Speaker::LEVEL);
  float peak = *std::max_element(x.begin(), x.end());
  EXPECT_LT(peak, 0.8f);
  // The cone leaves no DC: a long tone averages out.
  double mean = std::accumulate(x.begin() + 4800, x.begin() + 4800 + 9600, 0.0) / 9600;
  EXPECT_NEAR(mean, 0.0, 0.02);
}

TEST(Speaker, SilenceIsZero) {
  Speaker s;
  auto x = render(s, 0.1);
  ASSERT_EQ(x.size(), 4800u);
  for (float v : x) EXPECT_EQ(v, 0.0f);
}

TEST(Speaker, TonesThatFollowOneAnotherJoinWithoutAGap) {
  // The same divisor in two tones sounds exactly like one tone of both lengths.
  Speaker one, two;
  one.tone(0, 3000, 300 * UNIT);
  two.tone(0, 3000, 120 * UNIT);
  two.tone(120 * UNIT, 3000, 180 * UNIT);
  EXPECT_EQ(render(one, 0.2), render(two, 0.2));

  // A new divisor takes over at the next half-cycle: no half-cycle at the join is shorter
  // than the shorter of the two.
  Speaker s;
  s.tone(0, 4000, 100 * UNIT);
  s.tone(100 * UNIT, 2500, 100 * UNIT);
  auto x = render(s, 0.09);
  std::vector<std::size_t> edges;
  for (std::size_t i = 1; i < x.size(); ++i)  // an edge may be spread over two samples
    if (std::abs(x[i] - x[i - 1]) > 0.3f && (edges.empty() || edges.back() + 2 < i))
      edges.push_back(i);
  ASSERT_GT(edges.size(), 20u);
  double shortest_half = 2500 / 2.0 / Speaker::PIT_HZ * Speaker::RATE;  // in samples
  for (std::size_t i = 1; i < edges.size(); ++i)
    EXPECT_GE(double(edges[i] - edges[i - 1]), std::floor(shortest_half) - 1) << i;
}

TEST(Speaker, AOneUnitUltrasonicPulseIsAClick) {
  Speaker s;
  s.tone(10'000'000, 5, 1 * UNIT);  // the beat's shortest divisor
  auto x = render(s, 0.1);
  std::size_t start = 480;  // 10 ms
  for (std::size_t i = 0; i < start; ++i) EXPECT_EQ(x[i], 0.0f);
  // The wave averages to half level over each sample: a flat step, no whistle.
  for (std::size_t i = start + 2; i < start + 20; ++i) EXPECT_NEAR(x[i], x[start + 1], 0.05) << i;
  EXPECT_NEAR(x[start + 1], Speaker::LEVEL, 0.03);
  // And the cone brings it back to rest.
  EXPECT_NEAR(x.back(), 0.0f, 0.01);
}

TEST(Speaker, RenderingInChunksGivesTheSameSamples) {
  auto play = [](Speaker& s) {
    s.tone(0, 5000, 30 * UNIT);
    s.tone(30 * UNIT, 7000, 30 * UNIT);
    s.tone(100 * UNIT, 9, 1 * UNIT);
  };
  Speaker whole, parts;
  play(whole);
  play(parts);
  auto a = render(whole, 0.06);
  std::vector<float> b;
  for (std::uint64_t t = 0; t <= 60'000'000; t += 777'777) parts.render(t, b);
  parts.render(60'000'000, b);
  EXPECT_EQ(a, b);
}

// The exact box average of the ideal square wave (high first), over slices of `pace` / RATE s
// of emulated time, through the same cone: what the speaker must play at that pace.
std::vector<float> ideal(std::uint16_t divisor, double length_ns, double pace, std::size_t n) {
  double half = divisor / 2.0 / Speaker::PIT_HZ * 1e9;
  auto high_until = [&](double t) {
    t = std::clamp(t, 0.0, length_ns);
    double periods = std::floor(t / (2 * half));
    return periods * half + std::min(t - periods * 2 * half, half);
  };
  double slice = pace * 1e9 / Speaker::RATE, x_prev = 0, y = 0;
  std::vector<float> out;
  for (std::size_t k = 0; k < n; ++k) {
    double x = (high_until((k + 1) * slice) - high_until(k * slice)) / slice;
    y = x - x_prev + 0.995 * y;
    x_prev = x;
    out.push_back(float(2 * Speaker::LEVEL * y));
  }
  return out;
}

TEST(Speaker, AtAnyPaceEachSampleAveragesItsSliceOfTheWave) {
  // Anything the pace added to the sound (aliases of a resampling, a drifting clock, a lost
  // sample) shows as a difference from the exact rendering; it must stay 60 dB below the tone.
  struct Case {
    std::uint16_t divisor;
    double pace;
  } cases[] = {{2711, 1}, {2711, 2}, {5635, 2}, {1193, 2}, {3001, 3}, {4000, 0.5}};
  for (const Case& c : cases) {
    Speaker s;
    s.set_pace(c.pace);
    double length = 0.8e9;  // emulated ns
    s.tone(0, c.divisor, std::uint64_t(length));
    std::vector<float> got;
    for (std::uint64_t t = 0; t < 1'000'000'000; t += 7'777'777) s.render(t, got);
    s.render(1'000'000'000, got);
    std::size_t n = std::size_t(1.0 / c.pace * Speaker::RATE);
    ASSERT_NEAR(double(got.size()), double(n), 1.0) << c.divisor << " at " << c.pace;
    auto want = ideal(c.divisor, length, c.pace, got.size());
    double worst = 0;
    for (std::size_t k = 0; k < got.size(); ++k)
      worst = std::max(worst, double(std::abs(got[k] - want[k])));
    EXPECT_LT(worst, 1e-3 * Speaker::LEVEL) << c.divisor << " at " << c.pace;
    // And it plays at the paced pitch.
    double hz = crossings(got, 0, std::size_t(0.7 / c.pace * Speaker::RATE)) / 2.0 / (0.7 / c.pace);
    EXPECT_NEAR(hz, Speaker::PIT_HZ / c.divisor * c.pace,
                0.01 * Speaker::PIT_HZ / c.divisor * c.pace);
  }
}

TEST(Speaker, TheWavFileHoldsWhatTheMachinePlayed) {
  std::string path = temp_path("tone.wav");
  {
    WavWriter wav(path, Speaker::RATE);
    TestMachine m;
    m.set_wav_sink(&wav);
    m.tone(2711, 200);  // 90 ms
    m.flush_sound();
    m.set_wav_sink(nullptr);
    ASSERT_TRUE(wav.close());
  }
  int rate = 0;
  auto samples = read_wav(path, &rate);
  EXPECT_EQ(rate, Speaker::RATE);
  EXPECT_EQ(samples.size(), 4320u);
  auto peak = *std::max_element(samples.begin(), samples.end());
  EXPECT_GT(peak, Speaker::LEVEL * 32767);
  EXPECT_LT(peak, 2 * Speaker::LEVEL * 32767 + 100);
}

}  // namespace
