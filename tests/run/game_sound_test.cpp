// SPDX-License-Identifier: MIT
// The game's sounds as they come out of the speaker, measured in the WAV of headless runs.
#include <gtest/gtest.h>

#include <cmath>

#include "run/wav_writer.h"
#include "support/json.h"
#include "support/test_support.h"

namespace {

const std::string GAME = COIL_GAME_EXE;
constexpr double RATE = 48000;
constexpr double UNIT = 450e-6;  // seconds per tone unit

// One run heard and traced: a tick's "t" is in seconds from the start of the WAV, so it can be
// used directly to pick out samples.
struct Recording {
  std::vector<std::int16_t> wav;
  std::vector<Json> ticks;
};

// The fixed seed makes runs repeatable, and `name` keeps one recording's files apart from
// another's. A failed run is reported, but the files are still read.
Recording record(const std::string& name, const std::string& keys, double seconds) {
  std::string k = temp_path(name + ".keys"), w = temp_path(name + ".wav"),
              t = temp_path(name + ".jsonl");
  write_text_file(k, keys);
  EXPECT_EQ(run_program_file(GAME, "--headless --seed 1 --stop-after " + std::to_string(seconds) +
                                       " --keys " + k + " --wav " + w + " --trace " + t),
            0);
  return {read_wav(w), read_json_lines(t)};
}

// The pitch of the samples between two times, from the sign changes.
double pitch(const std::vector<std::int16_t>& x, double from, double to) {
  std::size_t a = std::size_t(from * RATE), b = std::size_t(to * RATE);
  int changes = 0;
  for (std::size_t i = a + 1; i < b && i < x.size(); ++i) changes += (x[i - 1] < 0) != (x[i] < 0);
  // A cycle has two sign changes. The first note, cut to 0.088 s, gives about 37 of them: 37 / 2 /
  // 0.088 is 210 Hz, against 211.7 expected.
  return changes / 2.0 / (to - from);
}

// The peak as a share of full scale. A window past the end of the recording gives 0.
double loudest(const std::vector<std::int16_t>& x, double from, double to) {
  int peak = 0;
  for (std::size_t i = std::size_t(from * RATE); i < std::size_t(to * RATE) && i < x.size(); ++i)
    peak = std::max(peak, std::abs(int(x[i])));
  return peak / 32767.0;
}

TEST(GameSound, TheStartTuneAndTheLevelTuneAfterItsPause) {
  Recording r = record("tunes", "", 4);
  struct Note {
    int divisor, units;
  };
  const Note start[] = {{5635, 240}, {6325, 480}, {5635, 240}, {4738, 480},
                        {5635, 480}, {7099, 480}, {9477, 240}, {7099, 720}};
  // The first five notes repeat the start tune; the last three have half its divisors, an octave
  // higher.
  const Note level[] = {{5635, 240}, {6325, 480}, {5635, 240}, {4738, 480},
                        {5635, 480}, {3549, 480}, {4738, 240}, {3549, 720}};
  double t = 0;
  // Each call moves `t` to the next note, so notes must be checked in playing order. The 10 ms
  // trimmed from both ends keeps neighbouring notes out of the count.
  auto check = [&](const Note& n) {
    double length = n.units * UNIT;
    double hz = 1193182.0 / n.divisor;
    EXPECT_NEAR(pitch(r.wav, t + 0.01, t + length - 0.01), hz, hz * 0.03) << "note at " << t;
    t += length;
  };
  for (const Note& n : start) check(n);
  // The level tune waits 3000 delay iterations first: silence, then its notes.
  double pause = 3000 * 18e-6;
  // The first 20 ms are left out so the last note can die away; 34 ms of the 54 ms pause are
  // measured.
  EXPECT_LT(loudest(r.wav, t + 0.02, t + pause), 0.05);
  t += pause;
  for (const Note& n : level) check(n);
}

TEST(GameSound, TheBeatIsTwelveClicksAndFourSilentTicks) {
  Recording r = record("beat", "", 12);
  int checked = 0;
  for (std::size_t i = 1; i < r.ticks.size(); ++i) {
    const Json& a = r.ticks[i - 1];
    const Json& b = r.ticks[i];
    if (b["move_count"].as_int() < 20 || b["move_count"].as_int() > 150) continue;
    // The click is made at the tail of the tick, after everything it drew.
    bool click = loudest(r.wav, a["t"].num + 0.0005, b["t"].num) > 0.2;
    // Moves 32 to 43 click, for example, and 44 to 47 are silent.
    EXPECT_EQ(click, b["move_count"].as_int() % 16 < 12) << "move " << b["move_count"].as_int();
    ++checked;
  }
  // Without this, a trace with no moves in the range would pass unchecked.
  EXPECT_GT(checked, 100);
}

TEST(GameSound, NothingInADemonstrationOrAfterS) {
  Recording quiet = record("quiet", "12 s\n", 30);
  // Sound before the key shows that the later silence is the key's doing.
  EXPECT_GT(loudest(quiet.wav, 10, 11.9), 0.2);
  EXPECT_LT(loudest(quiet.wav, 12.2, 30), 0.01);

  Recording demo = record("demo", "", 110);
  double start = 0;
  for (const Json& j : demo.ticks)
    if (j["attract_mode"].as_int() == 1) {
      start = j["t"].num;
      break;
    }
  // If no tick is in attract mode, `start` stays 0 and the silence check would cover the wrong
  // stretch.
  ASSERT_GT(start, 0);
  EXPECT_LT(loudest(demo.wav, start, 110), 0.01);
}

}  // namespace
