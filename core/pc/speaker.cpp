// SPDX-License-Identifier: MIT
#include "core/pc/speaker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/pc/heap_route.h"

namespace {
constexpr double NEVER = std::numeric_limits<double>::infinity();
constexpr int TAPS = Speaker::STEP_TAPS;

// The band-limited step is tabulated for edges at PHASES + 1 evenly spaced moments across a
// slice and interpolated between them: 256 keeps the interpolation's error near -100 dB.
constexpr int PHASES = 256;

double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; term > 1e-17 * sum; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// Row p, entry m: the band-limited step less the plain one, for the m-th sample from the one in
// which the edge falls, the edge p / PHASES of a slice before that sample's end. The step is
// centred half its length into the run, so the first entries are close to -1 (the plain step has
// come, the band-limited one not yet) and the last close to 0. Worked out once, the same way
// every time.
const float* step_table() {
  static const std::vector<float> table = [] {
    // The process's own, whichever run asks first: never in a run's memory.
    HeapRoute process(nullptr);
    constexpr double half = TAPS / 2;
    const double fc = Speaker::STEP_CUTOFF_HZ / Speaker::RATE;  // cycles a sample
    const double norm = bessel_i0(Speaker::STEP_KAISER_BETA);
    auto impulse = [&](double u) {  // u in samples from the centre
      double r = u / half;
      double window = bessel_i0(Speaker::STEP_KAISER_BETA * std::sqrt(std::max(0.0, 1 - r * r)));
      double sinc =
          u == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * u) / (std::numbers::pi * u);
      return sinc * window / norm;
    };
    // The step response at every 1/PHASES of a sample from -half to half (Simpson's rule on
    // each cell), scaled so that it ends at exactly 1: a steady level comes out as itself.
    const int points = TAPS * PHASES + 1;
    const double cell = 1.0 / PHASES;
    std::vector<double> step(points, 0.0);
    for (int g = 1; g < points; ++g) {
      double u = -half + (g - 1) * cell;
      step[g] =
          step[g - 1] + cell / 6 * (impulse(u) + 4 * impulse(u + cell / 2) + impulse(u + cell));
    }
    std::vector<float> rows((PHASES + 1) * TAPS);
    for (int p = 0; p <= PHASES; ++p)
      for (int m = 0; m < TAPS; ++m)
        rows[p * TAPS + m] = float(step[m * PHASES + p] / step[points - 1] - 1);
    return rows;
  }();
  return table.data();
}

// The hot loop of a busy stretch (an ultrasonic tone flips many times a sample): written apart,
// with the table and the samples known not to overlap, so that it vectorises.
void add_step(float* __restrict owed, const float* __restrict a, const float* __restrict b,
              float wa, float wb) {
  for (int m = 0; m < TAPS; ++m) owed[m] += wa * a[m] + wb * b[m];
}
}  // namespace

void Speaker::tone(std::uint64_t start_ns, std::uint16_t divisor, std::uint64_t length_ns) {
  if (length_ns == 0) return;
  double counts = divisor == 0 ? 65536.0 : double(divisor);
  double half = counts / 2.0 / PIT_HZ * 1e9;
  tones_.push_back({double(start_ns), double(start_ns + length_ns), half});
}

void Speaker::set_pace(double speed) {
  pace_ns_ = sample_ == pace_sample_ ? pace_ns_ : sample_end(sample_ - 1);
  pace_sample_ = sample_;
  pace_ = speed;
  slice_ns_ = 1e9 * speed / RATE;
  phases_per_ns_ = PHASES / slice_ns_;
  band_limited_ = speed != 1;
}

void Speaker::start_at(std::uint64_t ns, double speed) {
  *this = Speaker();
  pace_ns_ = t_ = double(ns);
  pace_ = speed;
  slice_ns_ = 1e9 * speed / RATE;
  phases_per_ns_ = PHASES / slice_ns_;
  band_limited_ = speed != 1;
}

double Speaker::next_event() const {
  if (on_) return std::min(next_flip_, tones_.front().end);
  if (!tones_.empty()) return std::max(tones_.front().start, t_);
  return NEVER;
}

void Speaker::take_event(double event) {
  t_ = event;
  if (!on_) {
    // Each tone programs the timer afresh: its output starts high, with a fresh count.
    on_ = true;
    level_ = 1;
    half_ = tones_.front().half;
    next_flip_ = t_ + half_;
  } else if (tones_.front().end <= next_flip_) {
    // The tone is over: the speaker is off until the next tone begins, even at this instant.
    tones_.pop_front();
    on_ = false;
    level_ = 0;
  } else {
    level_ ^= 1;
    next_flip_ += half_;
  }
}

double Speaker::integrate(double to) {
  double area = 0;
  while (true) {
    double event = next_event();
    if (event > to) {
      area += level_ * (to - t_);
      t_ = to;
      return area;
    }
    area += level_ * (event - t_);
    take_event(event);
  }
}

double Speaker::place_steps(double to) {
  while (true) {
    double event = next_event();
    if (event > to) {
      t_ = to;
      return level_;
    }
    int before = level_;
    take_event(event);
    if (level_ != before) place_step(to - event, float(level_ - before));
  }
}

void Speaker::place_step(double before_end, float size) {
  double f = std::clamp(before_end * phases_per_ns_, 0.0, double(PHASES));
  int p = std::min(int(f), PHASES - 1);
  float frac = float(f - p);
  const float* a = step_table() + p * TAPS;
  add_step(owed_.data() + sample_ % TAPS, a, a + TAPS, size * (1 - frac), size * frac);
  owed_until_ = sample_ + TAPS;
}

double Speaker::sample_end(std::uint64_t k) const {
  // Exact boundaries, the same whatever the chunks: every chunking renders alike.
  return pace_ns_ + double(std::int64_t(k + 1 - pace_sample_)) * 1e9 * pace_ / RATE;
}

std::uint64_t Speaker::first_ending_at(double t) const {
  double guess = std::ceil((t - pace_ns_) / slice_ns_) - 1 + double(pace_sample_);
  if (!(guess < 1e19)) return std::numeric_limits<std::uint64_t>::max();
  std::uint64_t k = guess > double(sample_) ? std::uint64_t(guess) : sample_;
  while (k > sample_ && sample_end(k - 1) >= t) --k;
  while (sample_end(k) < t) ++k;
  return k;
}

float Speaker::output(double y) { return float(std::min(std::max(y * 2.0 * LEVEL, -1.0), 1.0)); }

void Speaker::render_steady(std::uint64_t last, float* out) {
  if (level_ == 0) {
    // Silence. Only the first sample can see a step; after it the cone merely decays, and
    // once the decay rounds to itself every further sample is the same.
    if (sample_ < last && x_prev_ != 0) {
      *out++ = cone(0.0);
      ++sample_;
    }
    double y = y_prev_;
    for (; sample_ < last; ++sample_) {
      double next = 0.995 * y;  // x - x_prev is +0, and adding it changes nothing
      if (next == y) {
        // A cone at rest plays zeros (which render has already put there); a sign of zero is
        // no sound.
        float v = output(y);
        if (v != 0) std::fill(out, out + (last - sample_), v);
        sample_ = last;
        break;
      }
      y = next;
      *out++ = output(y);
    }
    y_prev_ = y;
    t_ = sample_end(sample_ - 1);
  } else {
    for (; sample_ < last; ++sample_) {
      double end = sample_end(sample_);
      *out++ = cone((end - t_) / slice_ns_);
      t_ = end;
    }
  }
}

void Speaker::render(std::uint64_t until_ns, std::vector<float>& out) {
  double until = double(until_ns);
  std::uint64_t last = first_ending_at(std::nextafter(until, NEVER));
  if (last <= sample_) return;
  std::size_t at = out.size();
  out.resize(at + (last - sample_));
  float* o = out.data() + at;
  while (sample_ < last) {
    // The samples that end before the level next changes cost next to nothing.
    std::uint64_t steady = std::min(last, first_ending_at(next_event()));
    if (steady > sample_) {
      // The few samples a band-limited step still reaches come one by one.
      for (; sample_ < steady && sample_ < owed_until_; ++sample_) {
        *o++ = cone(level_ + take_owed());
        t_ = sample_end(sample_);
      }
      if (steady == sample_) continue;
      std::uint64_t from = sample_;
      render_steady(steady, o);
      o += steady - from;
      continue;
    }
    double end = sample_end(sample_);
    double x = band_limited_ ? place_steps(end) : integrate(end) / slice_ns_;
    if (sample_ < owed_until_) x += take_owed();
    *o++ = cone(x);
    ++sample_;
  }
}
