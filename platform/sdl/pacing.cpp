// SPDX-License-Identifier: MIT
#include "platform/sdl/pacing.h"

#include <SDL.h>

#include <algorithm>

namespace {

using std::chrono::milliseconds;

// Further behind than this the pace starts afresh rather than racing to catch up.
constexpr HostDuration MAX_LAG = milliseconds(1000);

// The wait ends early when an event arrives, which stays queued because no place to store it is
// passed. False means the timeout ran out.
class RealClock : public HostClock {
 public:
  HostTime now() override { return std::chrono::steady_clock::now(); }
  bool wait_until(HostTime until) override {
    // Rounded up, so that 0.3 ms left waits 1 ms instead of spinning on zero.
    auto ms = std::chrono::ceil<milliseconds>(until - now()).count();
    if (ms <= 0) return true;
    // One wait lasts at most a second, so a caller with a later deadline must look at the clock
    // again.
    return SDL_WaitEventTimeout(nullptr, int(std::min<decltype(ms)>(ms, 1000))) != 0;
  }
};

}  // namespace

HostClock& real_host_clock() {
  static RealClock clock;
  return clock;
}

std::uint64_t Pacer::emulated_at(HostTime t) const {
  // At speed 2, 10 ms after the anchor is 20 ms emulated; instants before the anchor count as the
  // anchor itself.
  double real_ns = std::chrono::duration<double, std::nano>(t - real_anchor_).count();
  return emu_anchor_ + std::uint64_t(std::max(0.0, real_ns * speed_));
}

HostTime Pacer::real_at(std::uint64_t emulated_ns) const {
  // The unsigned difference is read as signed, so a time before the anchor gives an earlier
  // instant, not a huge one.
  double emu = double(std::int64_t(emulated_ns - emu_anchor_));
  return real_anchor_ + std::chrono::duration_cast<HostDuration>(
                            std::chrono::duration<double, std::nano>(emu / speed_));
}

void Pacer::catch_up_check(HostTime t, std::uint64_t emulated_ns) {
  if (t - real_at(emulated_ns) > MAX_LAG) anchor(t, emulated_ns);
}

bool Pacer::behind(HostTime t, std::uint64_t emulated_ns) const {
  return t - real_at(emulated_ns) > DEFAULT_FRAME;
}

std::uint64_t Pacer::emulated_span(HostDuration d) const {
  return std::uint64_t(std::chrono::duration<double, std::nano>(d).count() * speed_);
}
