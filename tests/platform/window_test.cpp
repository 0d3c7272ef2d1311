// SPDX-License-Identifier: MIT
// The window backend under SDL's dummy video and audio drivers: no display is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/scaling.h"
#include "platform/sdl/window_machine.h"
#include "platform/sdl_test_support.h"
#include "support/test_support.h"

namespace {

// Drives the window backend with pushed SDL events, scripted keys and tones, and checks the key
// codes, window state, timing and sound that come out. Events wait in SDL's queue until the
// machine's clock runs or a read blocks, so the tests push first and then charge time or read. The
// sound tests let SDL's disk driver write the played samples to a file and read it once the window
// is gone. The layout tests at the end are plain arithmetic and open no window.
constexpr std::uint64_t MS = 1'000'000;

// Pushes the events, runs the clock past a few sync points and returns what reached the buffer.
std::vector<std::uint8_t> keys_from(Machine& m, const std::vector<SDL_Event>& events) {
  // SDL copies the event into its queue, so passing the address of the loop variable is enough.
  for (SDL_Event e : events) SDL_PushEvent(&e);
  // At --speed 100 sync points lie 200 ms of emulated time apart.
  for (int i = 0; i < 5; ++i) m.charge(100 * MS);
  // The five charges make 500 ms and so span at least two sync points. Draining the buffer here
  // leaves it empty for the next call on the same machine, and asking key_waiting() first keeps
  // read_key() from blocking.
  std::vector<std::uint8_t> out;
  while (m.key_waiting()) out.push_back(m.read_key());
  return out;
}

// Every key a program sees and the emulated time it read it at, for a fixed sequence of work.
using Seen = std::vector<std::pair<std::uint64_t, std::uint8_t>>;
// Takes the base class, so that exactly the same work can run on the headless machine and on the
// window. The script must hold at least four keys, or the reader never gets to its end.
Seen run_reader(Machine& m) {
  Seen seen;
  for (int i = 0; i < 2; ++i) {  // a blocking read
    // Read in a statement of its own, so that the time taken next includes the wait for the key.
    std::uint8_t k = m.read_key();
    seen.push_back({m.now_ns(), k});
  }
  while (seen.size() < 4) {  // polling between bits of work
    // A step shorter than the 1 ms between the last two scripted keys, at 120 and 121 ms.
    m.charge(700'000);
    if (m.key_waiting()) {
      std::uint8_t k = m.read_key();
      seen.push_back({m.now_ns(), k});
    }
  }
  return seen;
}

}  // namespace

TEST_F(WindowTest, OpensWithoutADisplayAndPlaysThroughTheDummyDevice) {
  TestWindow w;
  EXPECT_TRUE(w.sound_audible());
  EXPECT_FALSE(w.is_fullscreen());

  Options muted = fast_options();
  muted.mute = true;
  TestWindow quiet(muted);
  EXPECT_FALSE(quiet.sound_audible());
  EXPECT_TRUE(quiet.sound_kept());  // so that Ctrl+M can bring the sound in
}

TEST_F(WindowTest, ScriptedKeysArriveAsInTheHeadlessMachine) {
  const std::vector<ScriptedKey> keys = {{40 * MS, 'x'},
                                         {90 * MS, int(SpecialKey::up)},
                                         {120 * MS, 'y'},
                                         {121 * MS, int(SpecialKey::f1)}};
  TestMachine headless(keys);
  TestWindow window(fast_options(), keys);
  // The headless run is the reference. The comparison covers both the codes and the emulated
  // times, to the nanosecond.
  Seen expected = run_reader(headless);
  EXPECT_EQ(run_reader(window), expected);
  // A blocking read waits exactly until the key's time.
  EXPECT_EQ(expected[0], (std::pair<std::uint64_t, std::uint8_t>{40 * MS, 'x'}));
}

TEST_F(WindowTest, StopTimeEndsTheRun) {
  Options o = fast_options();
  o.stop_after_ns = 50 * MS;
  struct Case {
    const char* name;
    std::function<void(Machine&)> work;
  } cases[] = {
      {"while working",
       [](Machine& m) {
         // The loop has no exit of its own; only the exception thrown out of charge() ends it.
         for (;;) m.charge(MS);
       }},
      {"while waiting for a key", [](Machine& m) { m.read_key(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the try block, so that its clock can still be read in the handler.
    TestWindow w(o);
    try {
      c.work(w);
      ADD_FAILURE() << "the run did not end";
    } catch (const RunEnded& end) {
      EXPECT_EQ(end.status, 0);
      EXPECT_GE(w.now_ns(), 50 * MS);
      // The work goes in steps of 1 ms, so the end may be noticed a little after 50 ms, but less
      // than 2 ms late.
      EXPECT_LT(w.now_ns(), 52 * MS);
    }
  }
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunNormally) {
  struct Case {
    const char* name;
    std::function<void(Machine&)> work;
  } cases[] = {
      {"while working",
       [](Machine& m) {
         for (;;) m.charge(MS);
       }},
      {"while waiting for a key", [](Machine& m) { m.read_key(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued before the work starts, so the same event must be found both by a program that keeps
    // charging time and by one blocked on a key.
    SDL_PushEvent(&quit);
    try {
      c.work(w);
      ADD_FAILURE() << "the run did not end";
    } catch (const RunEnded& end) {
      EXPECT_EQ(end.status, 0);
    }
  }
}

TEST_F(WindowTest, KeyPressesAndTextBecomeBufferCodes) {
  using Codes = std::vector<std::uint8_t>;
  // A printable key arrives as a key press followed by a text event, and the pair must give one
  // code: pressing q gives a single 'q'. Keys without text, such as Escape, get their code from
  // the press alone. Ctrl with a letter gives the letter's place in the alphabet, so Ctrl+C gives
  // 3. Text arrives as UTF-8, so one character may be several bytes, yet it gives at most one
  // code.
  struct Case {
    const char* name;
    // Sets strict_keys, under which the arrows give 0 in place of the letters a, z, k and l.
    bool strict;
    std::vector<SDL_Event> events;
    Codes expected;
  } cases[] = {
      {"plus typed with Shift",
       false,
       {key_down(SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LSHIFT), text_input("+")},
       {'+'}},
      {"a letter once, not twice",
       false,
       {key_down(SDLK_q, SDL_SCANCODE_Q), text_input("q")},
       {'q'}},
      {"escape", false, {key_down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)}, {27}},
      {"enter and keypad enter",
       false,
       {key_down(SDLK_RETURN, SDL_SCANCODE_RETURN), key_down(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER)},
       {13, 13}},
      {"backspace and tab",
       false,
       {key_down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), key_down(SDLK_TAB, SDL_SCANCODE_TAB)},
       {8, 9}},
      {"arrows give direction letters",
       false,
       {key_down(SDLK_UP, SDL_SCANCODE_UP), key_down(SDLK_DOWN, SDL_SCANCODE_DOWN),
        key_down(SDLK_LEFT, SDL_SCANCODE_LEFT), key_down(SDLK_RIGHT, SDL_SCANCODE_RIGHT)},
       {'a', 'z', 'k', 'l'}},
      {"arrows give 0 with strict keys",
       true,
       {key_down(SDLK_UP, SDL_SCANCODE_UP), key_down(SDLK_RIGHT, SDL_SCANCODE_RIGHT)},
       {0, 0}},
      {"keypad arrows without Num Lock", false, {key_down(SDLK_KP_8, SDL_SCANCODE_KP_8)}, {'a'}},
      {"keypad digit with Num Lock comes as text",
       false,
       {key_down(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), text_input("8")},
       {'8'}},
      {"keys without a character give 0",
       false,
       {key_down(SDLK_F1, SDL_SCANCODE_F1), key_down(SDLK_HOME, SDL_SCANCODE_HOME),
        key_down(SDLK_INSERT, SDL_SCANCODE_INSERT)},
       {0, 0, 0}},
      {"lone modifiers and locks give nothing",
       false,
       {key_down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), key_down(SDLK_RCTRL, SDL_SCANCODE_RCTRL),
        key_down(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK)},
       {}},
      {"Ctrl+letter gives its control code",
       false,
       {key_down(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL)},
       {3}},
      {"but not Ctrl+M, the mute key",
       false,
       {key_down(SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL), key_down(SDLK_m, SDL_SCANCODE_M, KMOD_RCTRL)},
       {}},
      {"a plain m is the game's",
       false,
       {key_down(SDLK_m, SDL_SCANCODE_M), text_input("m")},
       {'m'}},
      {"a Latin-1 letter through the PC's character set", false, {text_input("\xC3\xA9")}, {0x82}},
      {"a character the PC lacks is dropped", false, {text_input("\xE2\x82\xAC")}, {}},
      {"key repeat repeats",
       false,
       {key_down(SDLK_x, SDL_SCANCODE_X), text_input("x"),
        key_down(SDLK_x, SDL_SCANCODE_X, 0, true), text_input("x"),
        key_down(SDLK_F2, SDL_SCANCODE_F2), key_down(SDLK_F2, SDL_SCANCODE_F2, 0, true)},
       {'x', 'x', 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options o = fast_options();
    o.strict_keys = c.strict;
    // A new window for each case, so that no code left in one buffer can show up in the next case.
    TestWindow w(o);
    // An extra code fails as surely as a missing one, which is how a letter delivered twice would
    // show.
    EXPECT_EQ(keys_from(w, c.events), c.expected);
  }
}

TEST_F(WindowTest, WindowKeysReachNothingAndIgnoreRepeat) {
  {
    TestWindow w;
    ASSERT_FALSE(w.is_fullscreen());
    ASSERT_TRUE(w.sound_audible());
    // The steps run in order on one window, so each expected state builds on the one before. F11
    // turns fullscreen on, Alt+Enter turns it off and Alt with the keypad's Enter turns it on
    // again; the repeats in between change nothing. Ctrl+M then mutes, and the last step, with
    // Shift held too, brings the sound back.
    struct Step {
      SDL_Event event;
      bool fullscreen_after, audible_after;
    } steps[] = {
        {key_down(SDLK_F11, SDL_SCANCODE_F11), true, true},
        {key_down(SDLK_F11, SDL_SCANCODE_F11, 0, true), true, true},
        {key_down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), false, true},
        {key_down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true), false, true},
        {key_down(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT), true, true},
        {key_down(SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL), true, false},
        {key_down(SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL, true), true, false},
        {key_down(SDLK_m, SDL_SCANCODE_M, KMOD_RCTRL | KMOD_LSHIFT), true, true},
    };
    for (const Step& s : steps) {
      // These keys act on the window itself, so the program must not see even a 0 for them.
      EXPECT_TRUE(keys_from(w, {s.event}).empty());
      EXPECT_EQ(w.is_fullscreen(), s.fullscreen_after);
      EXPECT_EQ(w.sound_audible(), s.audible_after);
    }
  }
  Options o = fast_options();
  o.fullscreen = true;
  EXPECT_TRUE(TestWindow(o).is_fullscreen());
}

TEST_F(WindowTest, WaitingAndWorkingFollowRealTime) {
  // Lower bounds only: a slow host may take longer, never shorter.
  Options o = fast_options();
  o.speed = 2;
  // Taken before the window is built. The set-up time can only lengthen the measurement, which a
  // lower bound allows.
  auto start = std::chrono::steady_clock::now();
  TestWindow w(o, {{60 * MS, 'k'}});
  EXPECT_EQ(w.read_key(), 'k');
  for (int i = 0; i < 30; ++i) w.charge(2 * MS);
  std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  double elapsed_ms = elapsed.count();
  // The key comes after 60 ms and the work adds 30 times 2 ms, so 120 ms of emulated time must
  // take at least 60 ms at speed 2.
  EXPECT_GE(elapsed_ms, 120.0 / 2);
}

TEST_F(WindowTest, ATypedKeyEndsABlockingRead) {
  Options o = fast_options();
  o.stop_after_ns = 10'000 * MS;  // ends the test instead of hanging it
  TestWindow w(o);
  w.charge(MS);
  // No script is given, so the blocked read has to collect SDL's events while it waits. The text
  // event alone is enough to give the character.
  SDL_Event e = text_input("x");
  SDL_PushEvent(&e);
  EXPECT_EQ(w.read_key(), 'x');
}

// Keeps a copy of every sample handed to the audio device.
struct CapturingWindow : TestWindow {
  using TestWindow::TestWindow;
  // Grows for as long as the window lives and goes with it, so a test must copy out what it needs
  // before then.
  std::vector<float> captured;
  // Passes the samples on unchanged, so capturing does not alter what is played. They are seen
  // here before the volume is applied, which is why the volume test scales its copy.
  void play_samples(const std::vector<float>& samples) override {
    captured.insert(captured.end(), samples.begin(), samples.end());
    WindowMachine::play_samples(samples);
  }
};

TEST_F(WindowTest, TheDevicePlaysTheSpeakerInOrderAtTheVolume) {
  // SDL's disk driver writes what the device plays (48 kHz mono float, as asked) to a file.
  const std::string played = temp_path("played.raw");
  // Both variables must be set before the window opens its audio device, since SDL looks at them
  // then. The last argument lets them replace values already set.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
  Options o = fast_options();
  o.speed = 1;  // the device plays in real time
  o.volume = 50;
  std::vector<float> expected;
  {
    CapturingWindow w(o);
    ASSERT_TRUE(w.sound_kept());
    // A divisor of 1193 gives 1 193 182 / 1193, about 1000 Hz. The second tone's divisor is twice
    // that, so it sounds at 500 Hz, for 45 ms.
    w.tone(1193, 60);  // 1 kHz for 27 ms
    w.charge(10 * MS);
    w.tone(2386, 100);
    for (int i = 0; i < 100; ++i) w.charge(2 * MS);  // long enough for the queue to drain
    // Copied out because the window is destroyed at the end of this block. The block itself closes
    // the device before its file is read.
    expected = w.captured;
  }
  std::vector<float> device = read_floats(read_file(played));

  // Silence (the prebuffer, or an underrun on a busy host) only ever comes in between.
  auto sound_only = [](const std::vector<float>& v, float scale) {
    std::vector<float> out;
    for (float x : v) {
      // Zeros are dropped from both sides in the same way, so silence inserted by the device
      // cannot shift one sequence against the other.
      if (x != 0.0f) out.push_back(x * scale);
    }
    return out;
  };
  // Half scale stands for volume 50. Halving a float of this size is exact, so the samples can be
  // compared for equality.
  std::vector<float> want = sound_only(expected, 0.5f), got = sound_only(device, 1.0f);
  // 48 samples per millisecond for 60 ms are 2880; the two tones last 72 ms together, which is
  // 3456 samples.
  ASSERT_GT(want.size(), 48u * 60);  // both tones and some of the cone's decay
  ASSERT_GE(got.size(), 48u * 60);
  // The device may be closed before it has played the last of the decay, so its output may be
  // shorter. It must not be longer, because the comparison below runs over the whole of got and
  // would read past the end of want.
  ASSERT_LE(got.size(), want.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
}

TEST_F(WindowTest, AtTwiceThePaceTheSoundPlaysTwiceAsFastAndHigh) {
  const std::string played = temp_path("paced.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
  Options o = fast_options();
  o.speed = 2;
  std::size_t emulated = 0;
  {
    CapturingWindow w(o);
    ASSERT_TRUE(w.sound_kept());
    w.tone(1193, 400);  // 1 kHz for 180 ms of emulated time
    for (int i = 0; i < 200; ++i) w.charge(2 * MS);
    emulated = w.captured.size();
  }
  std::vector<float> device = read_floats(read_file(played));
  // The tone's samples, without the silence around them.
  std::size_t first = 0, last = device.size();
  while (first < last && std::abs(device[first]) < 0.05f) ++first;
  while (last > first && std::abs(device[last - 1]) < 0.05f) --last;
  // At least 60 ms of the expected 90 must remain after trimming, which also keeps the division
  // below away from zero.
  ASSERT_GT(last - first, 48u * 60);
  EXPECT_LT(device.size(), emulated);
  // 90 ms of real time at 2 kHz: 180 cycles.
  int changes = 0;
  // Each cycle changes sign twice, so 180 cycles give about 360 changes; halved and divided by
  // 0.09 s, that is 2000 Hz.
  for (std::size_t i = first + 1; i < last; ++i) changes += (device[i - 1] < 0) != (device[i] < 0);
  double hz = changes / 2.0 / (double(last - first) / 48000.0);
  EXPECT_NEAR(hz, 2000.0, 100.0);
  // The length is checked beside the pitch: 180 ms of emulated time at speed 2 must come out as
  // about 90 ms, or 4320 samples.
  EXPECT_NEAR(double(last - first) / 48000.0, 0.090, 0.01);
}

TEST(ScreenLayout, WholeFactorThenLinearIntoALetterbox) {
  struct Case {
    int out_w, out_h;
    // True shows the 320 x 200 picture at 4:3, false with square pixels at 8:5.
    bool aspect;
    // 0 means no limit. With 2048, the factors stop at 6 (1920 of 2048 across) and 10 (2000 of
    // 2048 down), where 4096 x 3072 would otherwise hold 12 and 15.
    int max_texture;
    // The largest rectangle of the right shape, centred, with fractions dropped. For 1920 x 1080
    // at 4:3 the height decides: 1080 * 4 / 3 is 1440 wide, leaving 240 on either side.
    PixelRect dest;
    // Whole enlargements of 320 and 200 that fit in the rectangle, each worked out on its own and
    // at least 1. A rectangle of 1440 x 1080 holds 4.5 and 5.4 of them, so the factors are 4 and
    // 5.
    int fx, fy;
    // Needed when the enlarged picture misses the rectangle's size: 4 x 320 by 5 x 200 is 1280 x
    // 1000, not 1440 x 1080. At 1600 x 1200 the factors 5 and 6 fit exactly. An empty rectangle
    // needs none.
    bool linear;
  } cases[] = {
      // 4:3: the height is rarely a whole multiple of 200, so a linear step remains.
      {1280, 960, true, 0, {0, 0, 1280, 960}, 4, 4, true},
      {1600, 1200, true, 0, {0, 0, 1600, 1200}, 5, 6, false},
      {1920, 1080, true, 0, {240, 0, 1440, 1080}, 4, 5, true},
      {800, 1000, true, 0, {0, 200, 800, 600}, 2, 3, true},
      {1000, 700, true, 0, {33, 0, 933, 700}, 2, 3, true},
      // Square pixels: exact multiples need no linear step.
      {640, 400, false, 0, {0, 0, 640, 400}, 2, 2, false},
      {1920, 1200, false, 0, {0, 0, 1920, 1200}, 6, 6, false},
      {1920, 1080, false, 0, {96, 0, 1728, 1080}, 5, 5, true},
      {641, 401, false, 0, {0, 0, 641, 401}, 2, 2, true},
      // Smaller than the picture: one-to-one, then shrunk.
      {200, 100, true, 0, {33, 0, 133, 100}, 1, 1, true},
      {1, 1, true, 0, {0, 0, 1, 1}, 1, 1, true},
      // Minimised: nothing to draw into.
      {0, 0, true, 0, {0, 0, 0, 0}, 1, 1, false},
      {640, 0, false, 0, {0, 0, 0, 0}, 1, 1, false},
      // A texture limit caps the whole factor.
      {4096, 3072, true, 2048, {0, 0, 4096, 3072}, 6, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h) +
                 (c.aspect ? " 4:3" : " 8:5"));
    ScreenLayout l = screen_layout(c.out_w, c.out_h, c.aspect, c.max_texture, c.max_texture);
    EXPECT_EQ(l.dest, c.dest);
    EXPECT_EQ(l.factor_x, c.fx);
    EXPECT_EQ(l.factor_y, c.fy);
    EXPECT_EQ(l.linear, c.linear);
  }
}

TEST(ScreenLayout, WindowSizeFromScaleAndDesktop) {
  // At 4:3 each unit of scale is 320 x 240, with square pixels 320 x 200.
  EXPECT_EQ(window_size(3, true), (WindowSize{960, 720}));
  EXPECT_EQ(window_size(3, false), (WindowSize{960, 600}));
  struct Case {
    int w, h;
    bool aspect;
    // The largest whole scale that leaves some of the desktop free. For 3840 x 2100, 85% of the
    // height is 1785, which holds 240 seven times (1680) but not eight (1920).
    int scale;
  } cases[] = {
      {1920, 1050, true, 3},   // 85% of 1050 holds three times 240, not four
      {1920, 1050, false, 4},  // ... and four times 200
      {2560, 1400, true, 4},  {3840, 2100, true, 7},
      {1024, 768, true, 2},   {300, 200, true, 1},  // never below 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(fitting_scale(c.w, c.h, c.aspect), c.scale);
  }
}
