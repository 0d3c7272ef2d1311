// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "core/pc/speaker.h"
#include "support/test_support.h"

namespace {

// A fresh game that logs every tone it plays.
struct Listener {
  TestMachine m;
  Game g{m};
  std::vector<ToneEvent> tones;
  // The machine writes through this pointer, so a Listener must stay where it was built; a copy's
  // machine would still log into the original's vector.
  Listener() { m.set_tone_log(&tones); }
};

// A logged tone without its start time, so that expected tunes can be written as plain lists.
// Timing is checked separately through gap_before.
struct Tone {
  std::uint16_t divisor;
  std::uint32_t units;
  bool operator==(const Tone&) const = default;
};

std::vector<Tone> heard(const Listener& l) {
  std::vector<Tone> out;
  for (const ToneEvent& t : l.tones) out.push_back({t.divisor, t.units});
  return out;
}

// Pairs each index into note_divisors with the length at the same place. There must be at least as
// many lengths as numbers, because the length iterator is advanced without a check.
std::vector<Tone> notes(std::initializer_list<int> numbers, std::initializer_list<int> lengths) {
  std::vector<Tone> out;
  auto len = lengths.begin();
  for (int n : numbers) out.push_back({note_divisors[std::size_t(n)], std::uint32_t(*len++)});
  return out;
}

std::vector<Tone> operator+(std::vector<Tone> a, const std::vector<Tone>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Delay iterations of silence before tone i: the time between the end of the one before (or
// the start of the tune) and its start.
std::uint64_t gap_before(const Listener& l, std::size_t i) {
  // The clock of a new machine starts at 0, so for the first tone the gap is all the time since
  // the tune began.
  std::uint64_t end = 0;
  if (i > 0) end = l.tones[i - 1].start_ns + l.tones[i - 1].units * cost::TONE_UNIT;
  // The division rounds down, so a gap shorter than one delay iteration reads as 0.
  return (l.tones[i].start_ns - end) / cost::DELAY_ITERATION;
}

// Kept apart because the game-start tune plays these same eight notes after its own eight.
const std::vector<Tone> level_tune =
    notes({16, 14, 16, 19, 16, 24, 19, 24}, {240, 480, 240, 480, 480, 480, 240, 720});

TEST(Tunes, NotesLengthsAndPauses) {
  struct Case {
    const char* name;
    void (*play)(Game&);
    std::vector<Tone> tones;
    // An index past the last tone, such as 99 for the game-over tune, means that no pause is
    // expected anywhere.
    std::size_t pause_before;  // index of the tone the pause comes before
    std::uint64_t pause;
  };
  const Case cases[] = {
      {"level", tune_level, level_tune, 0, 3000},
      {"game start", tune_game_start,
       notes({16, 14, 16, 19, 16, 12, 7, 12}, {240, 480, 240, 480, 480, 480, 240, 720}) +
           level_tune,
       8, 3000},
      {"extra serpent", tune_extra_serpent,
       notes({16, 14, 16, 19, 16, 12, 7, 12}, {400, 350, 300, 250, 200, 160, 160, 480}) +
           notes({16, 14, 16, 19, 16, 24, 26, 28, 26, 28},
                 {300, 260, 230, 200, 190, 350, 350, 130, 130, 600}),
       8, 2400},
      {"game over", tune_game_over,
       notes({12, 14, 16, 14, 12, 16, 12}, {360, 360, 360, 360, 360, 360, 360}), 99, 0},
  };
  for (const Case& c : cases) {
    Listener l;
    c.play(l.g);
    EXPECT_EQ(heard(l), c.tones) << c.name;
    // Checks every gap, not just the pause, so silence slipping in between two notes fails as
    // well.
    for (std::size_t i = 0; i < l.tones.size(); ++i)
      EXPECT_EQ(gap_before(l, i), i == c.pause_before ? c.pause : 0) << c.name << " tone " << i;
    // The clock must stop exactly where the last note ends, so a tune may not add a delay after
    // it.
    const ToneEvent& last = l.tones.back();
    EXPECT_EQ(l.m.now_ns(), last.start_ns + last.units * cost::TONE_UNIT)
        << c.name << " ends with its last note";
  }
}

// delay_adjust is added to the pause in delay iterations: 3000 + 500 = 3500.
TEST(Tunes, ThePauseTakesTheDelayAdjustmentToo) {
  Listener l;
  l.g.state.delay_adjust = 500;
  tune_level(l.g);
  ASSERT_FALSE(l.tones.empty());
  EXPECT_EQ(gap_before(l, 0), 3500u);
}

// Every effect with an argument that would sound if the sound were on.
const std::vector<std::pair<const char*, std::function<void(Game&)>>> every_effect = {
    {"tune_game_start", tune_game_start},
    {"tune_level", tune_level},
    {"tune_extra_serpent", tune_extra_serpent},
    {"tune_game_over", tune_game_over},
    {"enemy egg splat", [](Game& g) { sound_enemy_egg_splat(g, 0); }},
    {"player egg splat", [](Game& g) { sound_player_egg_splat(g, 0); }},
    {"frog splat", [](Game& g) { sound_frog_splat(g, 1); }},
    {"hatch", [](Game& g) { sound_hatch(g, 4); }},
    {"player fade", [](Game& g) { sound_player_segment_fade(g, 0); }},
    {"enemy fade", [](Game& g) { sound_enemy_segment_fade(g, 0); }},
    {"player death", [](Game& g) { sound_player_death(g, 7); }},
    {"enemy death", [](Game& g) { sound_enemy_death(g, 6); }},
    {"beat", sound_beat},
};

TEST(Effects, SilentAndTimelessInAttractModeOrWithTheSoundOff) {
  struct Mode {
    std::int16_t attract, sound_on;
    bool audible;
  };
  // Runs all four combinations of the two switches; only sound on outside attract mode may be
  // heard.
  for (Mode mode : {Mode{0, 1, true}, Mode{1, 1, false}, Mode{0, 0, false}, Mode{1, 0, false}}) {
    for (const auto& [name, play] : every_effect) {
      Listener l;
      l.g.state.attract_mode = mode.attract;
      l.g.state.sound_on = mode.sound_on;
      EXPECT_EQ(effects_audible(l.g), mode.audible);
      play(l.g);
      EXPECT_EQ(!l.tones.empty(), mode.audible)
          << name << " attract " << mode.attract << " sound " << mode.sound_on;
      if (!mode.audible) {
        // A muted tune must skip its pause as well as its notes, or the game would stall in
        // silence.
        EXPECT_EQ(l.m.now_ns(), 0u) << name << ": no pause either";
      }
    }
  }
}

// The argument is a step number. The splats and fades fall silent as it rises, while hatching and
// the deaths count down to a silent 0. Several lengths follow the step: an enemy egg splat lasts
// 24 - 4 * step units, so step 3 gives 12, and an enemy death lasts 4 * step, so step 6 gives 24.
TEST(Chirps, EachStepsToneAndTheSilentSteps) {
  struct Case {
    const char* name;
    void (*play)(Game&, int);
    int arg;
    // At most one tone, since one call plays one step of an effect.
    std::vector<Tone> tone;  // empty: silent
  };
  const Case cases[] = {
      {"enemy egg splat", sound_enemy_egg_splat, 0, {{1200, 24}}},
      {"enemy egg splat", sound_enemy_egg_splat, 1, {{1150, 20}}},
      {"enemy egg splat", sound_enemy_egg_splat, 3, {{900, 12}}},
      {"enemy egg splat", sound_enemy_egg_splat, 4, {}},
      {"enemy egg splat", sound_enemy_egg_splat, 5, {}},
      {"player egg splat", sound_player_egg_splat, 0, {{1800, 24}}},
      {"player egg splat", sound_player_egg_splat, 2, {{2500, 16}}},
      {"player egg splat", sound_player_egg_splat, 3, {{3000, 12}}},
      {"player egg splat", sound_player_egg_splat, 4, {}},
      {"frog splat", sound_frog_splat, 1, {{4600, 20}}},
      {"frog splat", sound_frog_splat, 3, {{3600, 12}}},
      {"frog splat", sound_frog_splat, 4, {}},
      {"frog splat", sound_frog_splat, 5, {}},
      {"hatch", sound_hatch, 4, {{1200, 12}}},
      {"hatch", sound_hatch, 3, {{1150, 10}}},
      {"hatch", sound_hatch, 2, {{1050, 8}}},
      {"hatch", sound_hatch, 1, {{900, 6}}},
      {"hatch", sound_hatch, 0, {}},
      {"player fade", sound_player_segment_fade, 0, {{3200, 18}}},
      {"player fade", sound_player_segment_fade, 1, {}},
      {"player fade", sound_player_segment_fade, 5, {}},
      {"enemy fade", sound_enemy_segment_fade, 0, {{2800, 18}}},
      {"enemy fade", sound_enemy_segment_fade, 1, {{2400, 8}}},
      {"enemy fade", sound_enemy_segment_fade, 2, {}},
      {"enemy death", sound_enemy_death, 6, {{3200, 24}}},
      {"enemy death", sound_enemy_death, 5, {{3100, 20}}},
      {"enemy death", sound_enemy_death, 4, {{2800, 16}}},
      {"enemy death", sound_enemy_death, 3, {{2400, 12}}},
      {"enemy death", sound_enemy_death, 2, {{1900, 8}}},
      {"enemy death", sound_enemy_death, 1, {{1300, 4}}},
      {"enemy death", sound_enemy_death, 0, {}},
      {"player death", sound_player_death, 8, {}},
      {"player death", sound_player_death, 7, notes({19}, {220})},
      {"player death", sound_player_death, 6, notes({18}, {180})},
      {"player death", sound_player_death, 5, notes({19}, {360})},
      {"player death", sound_player_death, 4, notes({17}, {360})},
      {"player death", sound_player_death, 3, notes({16}, {360})},
      {"player death", sound_player_death, 2, notes({14}, {180})},
      {"player death", sound_player_death, 1, notes({12}, {360})},
      {"player death", sound_player_death, 0, {}},
  };
  for (const Case& c : cases) {
    Listener l;
    c.play(l.g, c.arg);
    EXPECT_EQ(heard(l), c.tone) << c.name << " " << c.arg;
  }
}

// Plays the whole countdown on one game, where the table above uses a new game for each step. This
// shows that the steps do not disturb one another and join into the melody in the right order.
TEST(Chirps, APlayersDeathIsASilentStepThenSevenNotes) {
  Listener l;
  for (int count = 8; count >= 1; --count) sound_player_death(l.g, count);
  EXPECT_EQ(heard(l), notes({19, 18, 19, 17, 16, 14, 12}, {220, 180, 360, 360, 360, 180, 360}));
}

TEST(Beat, TwelveClicksAndFourSilentTicksEverySixteen) {
  // Divisors of the one-unit clicks, indexed by move_count modulo 16. A 0 stands for no tone at
  // all, not for a tone with divisor 0.
  const std::uint16_t pattern[16] = {50, 40, 45, 35, 25, 30, 20, 10, 15, 5, 10, 5, 0, 0, 0, 0};
  // 48 moves make three full rounds, so the repeat is tested as well as the pattern.
  for (int move = 0; move < 48; ++move) {
    Listener l;
    l.g.state.move_count = std::int16_t(move);
    sound_beat(l.g);
    std::vector<Tone> want;
    if (pattern[move % 16]) want.push_back({pattern[move % 16], 1});
    EXPECT_EQ(heard(l), want) << "move_count " << move;
  }
  // The top of the 16-bit range keeps the same rhythm: 32767 and 32764 leave 15 and 12, which are
  // silent, while 32760 leaves 8, which clicks.
  for (int move : {32767, 32764, 32760}) {
    Listener l;
    l.g.state.move_count = std::int16_t(move);
    sound_beat(l.g);
    EXPECT_EQ(heard(l).size(), move % 16 < 12 ? 1u : 0u) << move;
  }
}

TEST(Beat, SilentOnceTheMoveCountHasGoneNegativeAndWhileTheFrogIsBusy) {
  // A 16-bit count that passes 32767 wraps to -32768. Both -32768 and -16 leave remainder 0, the
  // loudest-looking case: going by the remainder alone they would click with divisor 50. The
  // others leave negative remainders in C++, which could not index a pattern.
  for (int move : {-32768, -32767, -32753, -16, -1}) {
    Listener l;
    l.g.state.move_count = std::int16_t(move);
    sound_beat(l.g);
    EXPECT_TRUE(l.tones.empty()) << move;
  }
  Listener l;
  // The move count is untouched here, and a new game's beat is audible, so the silence comes from
  // frog_busy alone.
  l.g.frog.frog_busy = 1;
  sound_beat(l.g);
  EXPECT_TRUE(l.tones.empty());
}

// --- Through the speaker ---

// Frequency of the wave between times a and b (seconds), from its interpolated zero crossings.
double pitch(const std::vector<float>& x, double a, double b) {
  // Positions of the sign changes, in fractions of a sample. A straight line between the two
  // samples gives the crossing: from -1 to 3 it lies -1 / (-1 - 3) = 0.25 of a sample after the
  // first. The loop starts one sample late so that x[i - 1] exists even when a is 0.
  std::vector<double> at;
  for (std::size_t i = std::size_t(a * Speaker::RATE) + 1; i < std::size_t(b * Speaker::RATE); ++i)
    if ((x[i - 1] < 0) != (x[i] < 0)) at.push_back(double(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
  // Fewer than three crossings do not span a full cycle. The 0 returned then fails the caller's
  // comparison with the wanted pitch.
  if (at.size() < 3) return 0;
  // A cycle has two crossings, so n of them span (n - 1) / 2 cycles: five crossings are two
  // cycles. Dividing by the time from first to last, in seconds, gives hertz.
  return (double(at.size()) - 1) / 2 / ((at.back() - at.front()) / Speaker::RATE);
}

// Takes the logged tune through the speaker to samples, then measures the sound itself, so
// divisors, start times and lengths must all survive the trip.
TEST(Speaker, TheLevelTuneComesOutAtItsPitchesAfterItsPause) {
  Listener l;
  tune_level(l.g);
  Speaker speaker;
  // The log holds lengths in tone units, while the speaker is given nanoseconds.
  for (const ToneEvent& t : l.tones) speaker.tone(t.start_ns, t.divisor, t.units * cost::TONE_UNIT);
  std::vector<float> out;
  speaker.render(l.m.now_ns(), out);

  const double pause = 3000 * cost::DELAY_ITERATION / 1e9;  // 54 ms
  // Stops a sample short of the pause's end, leaving room for rounding where the first note sets
  // in.
  for (std::size_t i = 0; i < std::size_t(pause * Speaker::RATE) - 1; ++i)
    ASSERT_EQ(out[i], 0.0f) << i;

  // The first four notes: 16, 14, 16, 19. Neighbouring semitones lie 6 % apart.
  const int first_notes[] = {16, 14, 16, 19};
  double start = pause;
  for (std::size_t n = 0; n < 4; ++n) {
    double length = l.tones[n].units * cost::TONE_UNIT / 1e9;
    // The timer divides its input clock by the divisor, so a larger divisor means a lower note.
    double want = Speaker::PIT_HZ / note_divisors[std::size_t(first_notes[n])];
    // Cutting 10 ms off both ends keeps the neighbouring notes out of the measurement. The 1 %
    // tolerance is narrow enough to reject the next semitone.
    EXPECT_NEAR(pitch(out, start + 0.01, start + length - 0.01), want, want * 0.01) << "note " << n;
    // The notes follow one another without silence, so adding up the lengths finds each start.
    start += length;
  }
}

}  // namespace
