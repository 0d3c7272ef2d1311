// SPDX-License-Identifier: MIT
#include "platform/speaker.h"

#include <algorithm>

namespace {
// Two tones closer than this count as joined: the code between them is a few instructions.
constexpr double JOIN_NS = 1000.0;
}  // namespace

void Speaker::tone(std::uint64_t start_ns, std::uint16_t divisor, std::uint64_t length_ns) {
  if (length_ns == 0) return;
  double counts = divisor == 0 ? 65536.0 : double(divisor);
  double half = counts / 2.0 / PIT_HZ * 1e9;
  tones_.push_back({double(start_ns), double(start_ns + length_ns), half});
}

double Speaker::integrate(double to) {
  double area = 0;
  while (true) {
    // The next moment the level can change: a flip, the end of the tone, or a tone's start.
    double event = to + 1;
    if (on_) {
      event = std::min(next_flip_, tones_.front().end);
    } else if (!tones_.empty()) {
      event = std::max(tones_.front().start, t_);
    }
    if (event > to) {
      area += level_ * (to - t_);
      t_ = to;
      return area;
    }
    area += level_ * (event - t_);
    t_ = event;
    if (!on_) {
      on_ = true;
      level_ = 1;  // the timer's output starts high when the gate opens
      half_ = tones_.front().half;
      next_flip_ = t_ + half_;
    } else if (tones_.front().end <= next_flip_) {
      tones_.pop_front();
      if (!tones_.empty() && tones_.front().start - t_ < JOIN_NS) {
        pending_half_ = tones_.front().half;  // joined: the wave runs on
      } else {
        on_ = false;
        level_ = 0;
        pending_half_ = 0;
      }
    } else {
      level_ ^= 1;
      if (pending_half_ > 0) {
        half_ = pending_half_;
        pending_half_ = 0;
      }
      next_flip_ += half_;
    }
  }
}

void Speaker::render(std::uint64_t until_ns, std::vector<float>& out) {
  constexpr double SAMPLE_NS = 1e9 / RATE;
  while (true) {
    // Sample k covers [k, k+1) sample periods; exact boundaries keep every chunking alike.
    double end = double(sample_ + 1) * 1e9 / RATE;
    if (end > double(until_ns)) break;
    double x = integrate(end) / SAMPLE_NS;
    double y = x - x_prev_ + 0.995 * y_prev_;
    x_prev_ = x;
    y_prev_ = y;
    out.push_back(float(std::clamp(y * 2.0 * LEVEL, -1.0, 1.0)));
    ++sample_;
  }
}
