// SPDX-License-Identifier: MIT
#include "platform/speaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double NEVER = std::numeric_limits<double>::infinity();
}  // namespace

void Speaker::tone(std::uint64_t start_ns, std::uint16_t divisor, std::uint64_t length_ns) {
  if (length_ns == 0) return;
  double counts = divisor == 0 ? 65536.0 : double(divisor);
  double half = counts / 2.0 / PIT_HZ * 1e9;
  tones_.push_back({double(start_ns), double(start_ns + length_ns), half});
}

void Speaker::set_pace(double speed) {
  pace_ns_ = sample_ == 0 ? 0.0 : sample_end(sample_ - 1);
  pace_sample_ = sample_;
  pace_ = speed;
  slice_ns_ = 1e9 * speed / RATE;
}

void Speaker::start_at(std::uint64_t ns, double speed) {
  *this = Speaker();
  pace_ns_ = t_ = double(ns);
  pace_ = speed;
  slice_ns_ = 1e9 * speed / RATE;
}

double Speaker::next_event() const {
  if (on_) return std::min(next_flip_, tones_.front().end);
  if (!tones_.empty()) return std::max(tones_.front().start, t_);
  return NEVER;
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
      std::uint64_t from = sample_;
      render_steady(steady, o);
      o += steady - from;
      continue;
    }
    double end = sample_end(sample_);
    *o++ = cone(integrate(end) / slice_ns_);
    ++sample_;
  }
}
