// SPDX-License-Identifier: MIT
// The notes of the start and level tunes in the WAV of `game --headless --seed 1 --stop-after
// 60`, sample by sample: each starts high at the sum of the earlier notes' lengths, with a fresh
// wave, and lasts exactly its length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/game/game.h"
#include "run/run.h"
#include "run/wav_writer.h"
#include "support/test_support.h"

namespace {

constexpr double RATE = Speaker::RATE;
constexpr double SAMPLE_NS = 1e9 / RATE;

struct Note {
  std::uint16_t divisor;
  std::uint32_t units;
};
constexpr Note START_TUNE[] = {{5635, 240}, {6325, 480}, {5635, 240}, {4738, 480},
                               {5635, 480}, {7099, 480}, {9477, 240}, {7099, 720}};
constexpr Note LEVEL_TUNE[] = {{5635, 240}, {6325, 480}, {5635, 240}, {4738, 480},
                               {5635, 480}, {3549, 480}, {4738, 240}, {3549, 720}};

// The run as the command line makes it, in process so that the tones it asked for are known.
std::vector<ToneEvent> run_game(const std::string& wav) {
  std::vector<std::string> args = {"game",         "--headless", "--seed", "1",
                                   "--stop-after", "60",         "--wav",  wav};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::vector<ToneEvent> tones;
  const ProgramInfo info = {"game", "", true, false, ""};
  EXPECT_EQ(run_program(int(argv.size()), argv.data(), info,
                        [&](RunContext& ctx) {
                          ctx.machine.set_tone_log(&tones);
                          Game g(ctx.machine);
                          game_main(g);
                        }),
            0);
  return tones;
}

// The speaker's average level in each sample, got back from the WAV by undoing the cone
// (y = x - x_prev + 0.995 y_prev, scaled by twice the level).
std::vector<double> levels(const std::vector<std::int16_t>& wav) {
  std::vector<double> x;
  double x_prev = 0, y_prev = 0;
  for (std::int16_t w : wav) {
    double y = w / 32767.0 / (2 * Speaker::LEVEL);
    x_prev += y - 0.995 * y_prev;
    y_prev = y;
    x.push_back(x_prev);
  }
  return x;
}

// How long a square wave of `divisor` that starts high at 0 has been high by time t (ns).
double high_time(std::uint16_t divisor, double t) {
  double half = divisor / 2.0 / Speaker::PIT_HZ * 1e9;
  double periods = std::floor(t / (2 * half));
  return periods * half + std::min(t - periods * 2 * half, half);
}

TEST(TuneTiming, EveryNoteStartsHighAtItsTimeAndLastsItsLength) {
  std::string path = temp_path("sixty.wav");
  std::vector<ToneEvent> log = run_game(path);
  std::vector<double> x = levels(read_wav(path));
  ASSERT_GE(x.size(), std::size_t(60 * RATE));

  struct Tune {
    const char* name;
    const Note* notes;
  } tunes[] = {{"start tune", START_TUNE}, {"level tune", LEVEL_TUNE}};
  ASSERT_GE(log.size(), 16u);
  for (int tn = 0; tn < 2; ++tn) {
    const Tune& tune = tunes[tn];
    // Each note starts where the one before it ended: the sum of the earlier lengths.
    std::uint64_t first = log[std::size_t(8 * tn)].start_ns, t = first;
    std::vector<std::uint64_t> starts;
    for (int i = 0; i < 8; ++i) {
      const ToneEvent& e = log[std::size_t(8 * tn + i)];
      ASSERT_EQ(e.divisor, tune.notes[i].divisor) << tune.name << " note " << i;
      ASSERT_EQ(e.units, tune.notes[i].units) << tune.name << " note " << i;
      ASSERT_EQ(e.start_ns, t) << tune.name << " note " << i;
      starts.push_back(t);
      t += std::uint64_t(e.units) * cost::TONE_UNIT;
    }
    // Sample by sample, from just before the tune to just after it, the level is that of notes
    // that each start high at their start with a fresh wave and stop at their end: a note that
    // started a sample late, or ran on, would be out by a whole level over tens of samples.
    auto first_sample = std::size_t(std::max(0.0, double(first) / SAMPLE_NS - 3));
    auto last_sample = std::size_t(double(t) / SAMPLE_NS) + 3;
    double off = 0;
    std::size_t at = 0;
    for (std::size_t k = first_sample; k < last_sample && off < 0.02; ++k) {
      double a = double(k) * SAMPLE_NS, b = a + SAMPLE_NS, want = 0;
      for (int i = 0; i < 8; ++i) {
        double s = double(starts[std::size_t(i)]);
        double e = s + double(tune.notes[i].units) * double(cost::TONE_UNIT);
        auto high = [&](double u) {
          return high_time(tune.notes[i].divisor, std::clamp(u, s, e) - s);
        };
        want += (high(b) - high(a)) / SAMPLE_NS;
      }
      off = std::abs(x[k] - want), at = k;
    }
    int note = 0;
    while (note < 7 && double(starts[std::size_t(note + 1)]) <= double(at + 1) * SAMPLE_NS) ++note;
    EXPECT_LT(off, 0.02) << tune.name << ": first at sample " << at << ", in note " << note
                         << " (from sample " << double(starts[std::size_t(note)]) / SAMPLE_NS
                         << "), the level is off by " << off;
  }
}

}  // namespace
