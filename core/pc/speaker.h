// SPDX-License-Identifier: MIT
// The one-bit speaker as a timeline of tones in emulated time, turned into samples the way the
// speaker sounds: the square wave is averaged over each sample's time slice (a box integral,
// band-limited enough that an ultrasonic divisor settles at half level), then a DC blocker
// stands for the cone. Every tone starts the timer afresh at its own start time, output high;
// between tones the speaker is off, so nothing of one tone's phase reaches the next.
//
// At any pace but 1 the box is not enough: played at another pace, the square wave's harmonics
// above 24 kHz fold back into the band only 30 to 45 dB below the tone. There every change of
// level is placed as a band-limited step instead: the step response of a windowed-sinc low-pass
// that passes the band to 20 kHz and keeps everything from 24 kHz on more than 80 dB down, so
// nothing audible folds. Those samples lag the emulated clock by half the step's length
// (STEP_TAPS / 2 samples). Pace 1, headless and every recording, keeps the box, byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

// Where the speaker's samples go besides what is heard (a sound file): mono, Speaker::RATE,
// -1..1, in the order they were played.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual void write(const std::vector<float>& samples) = 0;
};

class Speaker {
 public:
  static constexpr int RATE = 48'000;
  static constexpr double PIT_HZ = 1'193'182.0;
  // A square wave's peak after the cone: the level emulators tuned against real hardware.
  static constexpr double LEVEL = 0.375;
  // The band-limited step: how many samples it spans, the low-pass's cutoff (half-way through
  // the band from 20 to 24 kHz that it falls across) and the Kaiser window's shape.
  static constexpr int STEP_TAPS = 64;
  static constexpr double STEP_CUTOFF_HZ = 22'000;
  static constexpr double STEP_KAISER_BETA = 8.0;

  // Adds a tone; tones come in time order and never overlap. Divisor 0 counts as 65 536.
  void tone(std::uint64_t start_ns, std::uint16_t divisor, std::uint64_t length_ns);

  // From the next sample on, each sample covers `speed` / RATE s of emulated time: played at
  // RATE, the sound keeps pace with an emulated clock running `speed` times real time, with
  // no resampling. 1 (the default) is the original's pace.
  void set_pace(double speed);

  // A fresh speaker whose first sample starts at `ns` of emulated time, at `speed`'s pace: the
  // sound heard when play goes on from a replayed moment. A tone given that started earlier
  // sounds from `ns` on.
  void start_at(std::uint64_t ns, double speed);

  // Appends every whole sample that ends at or before `until_ns` (values in -1..1). Band-limited,
  // a sample stands for the moment STEP_TAPS / 2 slices before its end: all it depends on has
  // happened by its end, so no sample is ever made ahead of the emulated clock.
  void render(std::uint64_t until_ns, std::vector<float>& out);

  std::uint64_t samples_rendered() const { return sample_; }

 private:
  struct Tone {
    double start, end;  // ns
    double half;        // ns per half-cycle
  };
  // Moves t_ to `event`, the next event, and applies it.
  void take_event(double event);
  // Integrates the speaker level from t_ to `to`, returning the area (level x ns).
  double integrate(double to);
  // Band-limited: takes the events up to `to`, the end of sample sample_, placing a step for
  // each change of level; returns the level at `to`.
  double place_steps(double to);
  // Adds a band-limited step of `size`, `before_end` ns before the end of sample sample_, to the
  // samples from sample_ on.
  void place_step(double before_end, float size);
  // What sample sample_ still owes to the steps placed so far, and clears it.
  double take_owed() {
    std::size_t i = sample_ % STEP_TAPS;
    double v = double(owed_[i]) + double(owed_[i + STEP_TAPS]);
    owed_[i] = owed_[i + STEP_TAPS] = 0;
    return v;
  }
  // The next moment the level can change: a flip, the end of a tone, or a tone's start.
  double next_event() const;
  // Where sample k ends, in emulated ns.
  double sample_end(std::uint64_t k) const;
  // The first sample from sample_ on whose end is at or past t.
  std::uint64_t first_ending_at(double t) const;
  // Samples from sample_ to `last` (exclusive) in which the level stays as it is.
  void render_steady(std::uint64_t last, float* out);
  // The cone and the output level, one sample of average level x.
  float cone(double x) {
    double y = x - x_prev_ + 0.995 * y_prev_;
    x_prev_ = x;
    y_prev_ = y;
    return output(y);
  }
  static float output(double y);

  std::deque<Tone> tones_;
  std::uint64_t sample_ = 0;  // next sample to render
  double t_ = 0;              // time integrated so far, ns
  bool on_ = false;           // the timer drives the speaker
  int level_ = 0;             // 0 or 1
  double next_flip_ = 0;
  double half_ = 0;                 // half-cycle of the tone sounding
  double x_prev_ = 0, y_prev_ = 0;  // DC blocker
  // Pace: sample pace_sample_ + k ends at pace_ns_ + (k + 1) slices of pace_ / RATE s.
  double pace_ = 1;
  double slice_ns_ = 1e9 / RATE;
  std::uint64_t pace_sample_ = 0;
  double pace_ns_ = 0;
  // Band-limited (pace other than 1): what the coming samples owe to the steps placed, beyond
  // the level itself. Sample k's share is in slot k % STEP_TAPS or the one STEP_TAPS further:
  // a step is written as one run of STEP_TAPS slots from its first sample's, never wrapping.
  bool band_limited_ = false;
  double phases_per_ns_ = 0;  // the step table's rows a ns: spares a division an edge
  std::array<float, 2 * STEP_TAPS> owed_{};
  std::uint64_t owed_until_ = 0;  // samples from here on owe nothing
};
