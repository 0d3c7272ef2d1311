// SPDX-License-Identifier: MIT
// Real time against emulated time in the window: which emulated instant a real one matches and
// the other way round, and the host clock the window sleeps on, which tests replace with one
// that jumps instead of sleeping.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>

using HostTime = std::chrono::steady_clock::time_point;
using HostDuration = std::chrono::steady_clock::duration;

class HostClock {
 public:
  virtual ~HostClock() = default;
  virtual HostTime now() = 0;
  // Waits until `until` or until a window event arrives, whichever comes first; false when
  // the time came and no event did.
  virtual bool wait_until(HostTime until) = 0;
  // The window whose events end a wait, or none.
  virtual void wait_on(SDL_Window*) {}
};

// The steady clock, waiting for SDL's events. Under X it waits on the display's connection
// itself: SDL's own wait pumps its events twice before it sleeps, some twenty system calls a
// frame, while nearly always nothing has come.
HostClock& real_host_clock();

class Pacer {
 public:
  Pacer(double speed, HostClock& clock) : speed_(speed), clock_(clock) {}

  HostClock& clock() { return clock_; }
  double speed() const { return speed_; }

  // Emulated `emulated_ns` happens now.
  void anchor(HostTime t, std::uint64_t emulated_ns) {
    real_anchor_ = t;
    emu_anchor_ = emulated_ns;
  }
  std::uint64_t emulated_at(HostTime t) const;
  HostTime real_at(std::uint64_t emulated_ns) const;
  // Real time that passed outside the program (paused, saving a screenshot) does not count.
  void skip(HostDuration d) { real_anchor_ += d; }
  // Far behind real time (the host was suspended) the pace starts afresh; a shorter lag is
  // made up by running the program without drawing.
  void catch_up_check(HostTime t, std::uint64_t emulated_ns);
  // Behind real time by more than a frame: frames are dropped until it has caught up.
  bool behind(HostTime t, std::uint64_t emulated_ns) const;
  // Emulated time in `d` of real time.
  std::uint64_t emulated_span(HostDuration d) const;

 private:
  const double speed_;
  HostClock& clock_;
  HostTime real_anchor_{};
  std::uint64_t emu_anchor_ = 0;
};

// How often a frame may be shown at most: the display's refresh rate.
inline constexpr std::chrono::nanoseconds DEFAULT_FRAME{1'000'000'000 / 60};
