// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <vector>

#include "core/pc/machine.h"
#include "core/pc/speaker.h"
#include "core/services/services.h"
#include "support/test_support.h"

namespace {

constexpr std::uint64_t UNIT = cost::TONE_UNIT;
constexpr std::uint64_t MS = 1'000'000;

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

TEST(Speaker, AnUltrasonicToneSettlesAtHalfLevelAtAnyPace) {
  // No whistle: after the step (band-limited, half the step's length later, at other paces)
  // only the cone moves.
  for (double pace : {1.0, 2.0, 0.5}) {
    Speaker s;
    s.set_pace(pace);
    s.tone(std::uint64_t(10e6 * pace), 5, 100 * UNIT);
    std::vector<float> x;
    s.render(std::uint64_t(50e6 * pace), x);
    std::size_t step = 480 + (pace == 1 ? 0 : Speaker::STEP_TAPS / 2);
    for (std::size_t k = step + 8; k < step + 400; ++k)
      ASSERT_NEAR(x[k], Speaker::LEVEL * std::pow(0.995, double(k - step)), 0.005)
          << "pace " << pace << ", sample " << k;
  }
}

TEST(Speaker, RenderingInChunksGivesTheSameSamples) {
  auto play = [](Speaker& s) {
    s.tone(0, 5000, 30 * UNIT);
    s.tone(30 * UNIT, 7000, 30 * UNIT);
    s.tone(100 * UNIT, 9, 1 * UNIT);
  };
  for (double pace : {1.0, 2.0}) {
    Speaker whole, parts;
    whole.set_pace(pace);
    parts.set_pace(pace);
    play(whole);
    play(parts);
    auto a = render(whole, 0.06);
    std::vector<float> b;
    for (std::uint64_t t = 0; t <= 60'000'000; t += 777'777) parts.render(t, b);
    parts.render(60'000'000, b);
    EXPECT_EQ(a, b) << "pace " << pace;
  }
}

struct Played {
  std::uint64_t start_ns;
  std::uint16_t divisor;
  std::uint64_t length_ns;
};

// The edges of the played square waves: (time, +1 or -1), in time order. Every tone starts high
// at its own start; a flip that falls on its end does not happen.
std::vector<std::pair<double, int>> edges_of(const std::vector<Played>& tones) {
  std::vector<std::pair<double, int>> edges;
  for (const Played& p : tones) {
    double half = p.divisor / 2.0 / Speaker::PIT_HZ * 1e9;
    double end = double(p.start_ns + p.length_ns);
    int level = 0;
    for (double t = double(p.start_ns); t < end; t += half) {
      level ^= 1;
      edges.push_back({t, level ? 1 : -1});
    }
    if (level) edges.push_back({end, -1});
  }
  return edges;
}

// The band-limited step, worked out afresh from its definition (a Kaiser-windowed sinc over
// STEP_TAPS samples, integrated in fine trapezoids): its value x samples from its centre.
double reference_step(double x) {
  constexpr int FINE = 2048;  // points a sample
  constexpr double HALF = Speaker::STEP_TAPS / 2;
  static const std::vector<double> step = [] {
    auto i0 = [](double v) {
      double sum = 1, term = 1;
      for (int k = 1; k < 100; ++k) sum += term *= (v / 2 / k) * (v / 2 / k);
      return sum;
    };
    double fc = Speaker::STEP_CUTOFF_HZ / Speaker::RATE;
    auto h = [&](double u) {
      double r = std::min(1.0, std::abs(u) / HALF);
      double sinc =
          u == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * u) / (std::numbers::pi * u);
      return sinc * i0(Speaker::STEP_KAISER_BETA * std::sqrt(1 - r * r));
    };
    std::vector<double> b(std::size_t(2 * HALF * FINE) + 1, 0.0);
    for (std::size_t g = 1; g < b.size(); ++g) {
      double u = -HALF + double(g) / FINE;
      b[g] = b[g - 1] + (h(u - 1.0 / FINE) + h(u)) / 2 / FINE;
    }
    for (double& v : b) v /= b.back();
    return b;
  }();
  if (x <= -HALF) return 0;
  if (x >= HALF) return 1;
  double g = (x + HALF) * FINE;
  std::size_t i = std::size_t(g);
  return step[i] + (g - double(i)) * (step[i + 1] - step[i]);
}

// What the speaker must play, worked out another way, then the same cone. At pace 1: the exact
// average level over each slice of 1 / RATE s, every tone a square wave that starts high at
// its own start. At any other pace: each edge as the band-limited step, sample k standing for
// the moment STEP_TAPS / 2 slices before its end.
std::vector<float> ideal(const std::vector<Played>& tones, double pace, std::size_t n) {
  double slice = pace * 1e9 / Speaker::RATE, x_prev = 0, y = 0;
  auto high_time = [](const Played& p, double t) {  // how long tone p has been high by time t
    double half = p.divisor / 2.0 / Speaker::PIT_HZ * 1e9;
    t = std::clamp(t - double(p.start_ns), 0.0, double(p.length_ns));
    double periods = std::floor(t / (2 * half));
    return periods * half + std::min(t - periods * 2 * half, half);
  };
  auto edges = edges_of(tones);
  std::size_t settled = 0;  // edges wholly passed
  double level = 0;
  std::vector<float> out;
  for (std::size_t k = 0; k < n; ++k) {
    double x = 0;
    if (pace == 1) {
      for (const Played& p : tones) x += high_time(p, (k + 1) * slice) - high_time(p, k * slice);
      x /= slice;
    } else {
      double at = double(k + 1) * slice - Speaker::STEP_TAPS / 2 * slice;
      for (; settled < edges.size() && edges[settled].first <= at - Speaker::STEP_TAPS / 2 * slice;
           ++settled)
        level += edges[settled].second;
      x = level;
      for (std::size_t e = settled;
           e < edges.size() && edges[e].first < at + Speaker::STEP_TAPS / 2 * slice; ++e)
        x += edges[e].second * reference_step((at - edges[e].first) / slice);
    }
    y = x - x_prev + 0.995 * y;
    x_prev = x;
    out.push_back(float(2 * Speaker::LEVEL * y));
  }
  return out;
}

TEST(Speaker, EveryToneStartsTheWaveAfreshAtAnyPace) {
  // A tone's phase carried into the next, a late start, a drifting clock, an edge out of place
  // or the aliases of a resampling all show as a difference from the ideal; it must stay 60 dB
  // below the tone.
  struct Case {
    const char* what;
    std::vector<Played> tones;
    double pace;
    std::uint64_t from_ns = 0;  // a fresh speaker (start_at) from here
  } cases[] = {
      {"a steady tone", {{0, 2711, 800 * MS}}, 1},
      {"the same at twice the pace", {{0, 2711, 800 * MS}}, 2},
      {"a low tone at twice the pace", {{0, 5635, 800 * MS}}, 2},
      {"a high tone at twice the pace", {{0, 1193, 800 * MS}}, 2},
      {"three times the pace", {{0, 3001, 800 * MS}}, 3},
      {"half the pace", {{0, 4000, 800 * MS}}, 0.5},
      // Neither half-cycle divides the first tone's 45 ms: the second starts mid-wave.
      {"back to back", {{0, 4000, 100 * UNIT}, {100 * UNIT, 2500, 100 * UNIT}}, 1},
      {"back to back at twice the pace",
       {{0, 4000, 100 * UNIT}, {100 * UNIT, 2500, 100 * UNIT}},
       2},
      {"one divisor twice", {{0, 3000, 120 * UNIT}, {120 * UNIT, 3000, 180 * UNIT}}, 1},
      {"a tone after silence", {{10 * MS, 3000, 50 * UNIT}}, 1},
      {"a click, then a tone", {{0, 5, 1 * UNIT}, {1 * UNIT, 2711, 100 * UNIT}}, 1},
      {"clicks at twice the pace", {{10 * MS, 5, 1 * UNIT}, {20 * MS, 9, 1 * UNIT}}, 2},
      {"a fresh speaker mid-tone", {{0, 2711, 800 * MS}}, 1, 100 * MS + 12'345},
      {"a fresh speaker mid-tone at twice the pace", {{0, 2711, 800 * MS}}, 2, 100 * MS + 12'345},
  };
  for (const Case& c : cases) {
    Speaker s;
    if (c.from_ns) s.start_at(c.from_ns, 1);
    s.set_pace(c.pace);  // where the fresh speaker starts holds
    for (const Played& p : c.tones) s.tone(p.start_ns, p.divisor, p.length_ns);
    std::vector<float> got;
    for (std::uint64_t t = c.from_ns; t < 1000 * MS; t += 7'777'777) s.render(t, got);
    s.render(1000 * MS, got);
    ASSERT_NEAR(double(got.size()), double(1000 * MS - c.from_ns) / 1e9 / c.pace * Speaker::RATE,
                1.0)
        << c.what;
    // The ideal of a fresh speaker: its tones as if they began where it does.
    std::vector<Played> heard;
    for (Played p : c.tones) {
      if (p.start_ns + p.length_ns <= c.from_ns) continue;
      std::uint64_t late = c.from_ns > p.start_ns ? c.from_ns - p.start_ns : 0;
      heard.push_back({p.start_ns + late - c.from_ns, p.divisor, p.length_ns - late});
    }
    auto want = ideal(heard, c.pace, got.size());
    std::size_t worst = 0;
    for (std::size_t k = 0; k < got.size(); ++k)
      if (std::abs(got[k] - want[k]) > std::abs(got[worst] - want[worst])) worst = k;
    EXPECT_LT(std::abs(got[worst] - want[worst]), 1e-3 * Speaker::LEVEL)
        << c.what << ": sample " << worst << " is " << got[worst] << ", not " << want[worst];
    if (c.tones.size() == 1 && c.tones[0].start_ns == 0 &&
        c.from_ns == 0) {  // and at the paced pitch, once the cone settled
      double from = 0.1 / c.pace, to = 0.7 / c.pace;
      double hz = Speaker::PIT_HZ / c.tones[0].divisor * c.pace;
      auto at = [](double seconds) { return std::size_t(seconds * Speaker::RATE); };
      EXPECT_NEAR(crossings(got, at(from), at(to)) / 2.0 / (to - from), hz, 0.01 * hz) << c.what;
    }
  }
}

// Amplitudes of the components of a stretch of samples, through a four-term Blackman-Harris
// window: its leakage stays over 90 dB down from five bins off a component on.
struct Spectrum {
  std::vector<double> windowed;
  double gain = 0;
  explicit Spectrum(const std::vector<float>& x) {
    for (std::size_t k = 0; k < x.size(); ++k) {
      double a = 2 * std::numbers::pi * double(k) / double(x.size());
      double w =
          0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
      gain += w;
      windowed.push_back(w * x[k]);
    }
  }
  double operator()(double hz) const {  // Goertzel's recurrence
    const double w = 2 * std::numbers::pi * hz / Speaker::RATE, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (double v : windowed) {
      double s = v + c * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    return 2 * std::hypot(s1 - s2 * std::cos(w), s2 * std::sin(w)) / gain;
  }
};

TEST(Speaker, ASteadyToneAtAnotherPaceIsTheBandLimitedSquareWave) {
  // A second of a steady tone, once the cone has settled. Its odd harmonics below 20 kHz must
  // come out as a square wave's (4 / pi / n of its swing, through the cone), and every image of a
  // harmonic above 24 kHz folded into the band at least 60 dB below the fundamental. The box
  // integral alone leaves images 39 dB down.
  struct Case {
    double pace;
    std::uint16_t divisor;  // the tone heard: 880, 1193 and 220 Hz
  } cases[] = {{2, 2711}, {3, 3001}, {0.5, 2711}};
  for (const Case& c : cases) {
    Speaker s;
    s.set_pace(c.pace);
    s.tone(0, c.divisor, std::uint64_t(1.5e9 * c.pace));
    std::vector<float> x;
    s.render(std::uint64_t(1.5e9 * c.pace), x);
    x.erase(x.begin(), x.begin() + Speaker::RATE / 4);
    x.resize(Speaker::RATE);
    const Spectrum amplitude(x);
    const double f = Speaker::PIT_HZ / c.divisor * c.pace;
    auto cone = [](double hz) {  // the cone's gain at hz
      std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * hz / Speaker::RATE);
      return std::abs((1.0 - z) / (1.0 - 0.995 * z));
    };
    const double fundamental = amplitude(f);
    std::vector<double> heard;  // the harmonics that stay in the band
    for (int n = 1; n * f < Speaker::RATE / 2; n += 2) {
      heard.push_back(n * f);
      if (n * f > 20'000) continue;
      double want = 2 * Speaker::LEVEL * 2 / std::numbers::pi / n * cone(n * f);
      EXPECT_NEAR(20 * std::log10(amplitude(n * f) / want), 0.0, 0.05)
          << "pace " << c.pace << ", harmonic " << n;
    }
    double worst = 0, worst_hz = 0;
    for (int n = 1; n * f < 8 * Speaker::RATE; n += 2) {
      if (n * f < Speaker::RATE / 2) continue;
      double image = std::abs(std::remainder(n * f, double(Speaker::RATE)));
      bool apart = image > 10;
      for (double h : heard) apart = apart && std::abs(image - h) > 10;
      if (!apart) continue;  // too close to what belongs there to be told apart
      double a = amplitude(image);
      if (a > worst) worst = a, worst_hz = image;
    }
    EXPECT_LT(20 * std::log10(worst / fundamental), -60)
        << "pace " << c.pace << ": the image at " << worst_hz << " Hz";
  }
}

TEST(Speaker, AToneOfNoUnitsLasts65536Units) {
  SoundLog sink;
  TestMachine m;
  m.set_sound_sink(&sink);
  sound_tone(m, 0, 2711);
  m.charge(100 * MS);
  m.flush_sound();
  m.set_sound_sink(nullptr);
  const std::vector<float>& x = sink.samples;
  auto at = [](double seconds) { return std::size_t(seconds * Speaker::RATE); };
  double end = 65536 * double(UNIT) / 1e9;  // 29.49 s
  EXPECT_GT(crossings(x, at(end - 0.05), at(end - 0.001)), 40);
  // Then the cone comes to rest.
  for (std::size_t k = at(end + 0.05); k < x.size(); ++k) ASSERT_LT(std::abs(x[k]), 0.001f) << k;
}

TEST(Speaker, TheSoundSinkGetsWhatTheMachinePlayed) {
  SoundLog sink;
  TestMachine m;
  m.set_sound_sink(&sink);
  m.tone(2711, 200);  // 90 ms
  m.flush_sound();
  m.set_sound_sink(nullptr);
  m.tone(2711, 200);
  m.flush_sound();  // no longer handed on
  EXPECT_EQ(sink.samples.size(), 4320u);
  auto peak = *std::max_element(sink.samples.begin(), sink.samples.end());
  EXPECT_GT(peak, Speaker::LEVEL);
  EXPECT_LE(peak, 2 * Speaker::LEVEL + 0.003);
}

}  // namespace
