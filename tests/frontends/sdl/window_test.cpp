// SPDX-License-Identifier: MIT
// The window backend under SDL's dummy video and audio drivers: no display is needed.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/pc/display.h"
#include "core/pc/scaling.h"
#include "core/pc/scaling_reference.h"
#include "frontends/sdl/presenter.h"
#include "frontends/sdl/sdl_test_support.h"
#include "frontends/sdl/window_machine.h"
#include "frontends/sdl/x_read_back.h"
#include "support/test_support.h"

namespace {

constexpr std::uint64_t MS = 1'000'000;

// Pushes the events, runs the clock past a few sync points and returns what reached the buffer.
std::vector<std::uint8_t> keys_from(Machine& m, const std::vector<SDL_Event>& events) {
  for (SDL_Event e : events) SDL_PushEvent(&e);
  // At --speed 100 sync points lie a frame of real time, 1.7 s of emulated time, apart.
  for (int i = 0; i < 20; ++i) m.charge(100 * MS);
  std::vector<std::uint8_t> out;
  while (m.key_waiting()) out.push_back(m.read_key());
  return out;
}

// Every key a program sees and the emulated time it read it at, for a fixed sequence of work.
using Seen = std::vector<std::pair<std::uint64_t, std::uint8_t>>;
Seen run_reader(Machine& m) {
  Seen seen;
  for (int i = 0; i < 2; ++i) {  // a blocking read
    std::uint8_t k = m.read_key();
    seen.push_back({m.now_ns(), k});
  }
  while (seen.size() < 4) {  // polling between bits of work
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

  WindowConfig muted = fast_config();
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
  TestWindow window(fast_config(), keys);
  Seen expected = run_reader(headless);
  EXPECT_EQ(run_reader(window), expected);
  // A blocking read waits exactly until the key's time.
  EXPECT_EQ(expected[0], (std::pair<std::uint64_t, std::uint8_t>{40 * MS, 'x'}));
}

// A run ends the same way whether the program is working or waiting for a key.
struct Activity {
  const char* name;
  std::function<void(Machine&)> work;
};
const Activity ACTIVITIES[] = {
    {"while working",
     [](Machine& m) {
       for (;;) m.charge(MS);
     }},
    {"while waiting for a key", [](Machine& m) { m.read_key(); }},
};

TEST_F(WindowTest, StopTimeEndsTheRun) {
  WindowConfig o = fast_config();
  o.stop_after_ns = 50 * MS;
  for (const Activity& c : ACTIVITIES) {
    SCOPED_TRACE(c.name);
    TestWindow w(o);
    try {
      c.work(w);
      ADD_FAILURE() << "the run did not end";
    } catch (const RunEnded& end) {
      EXPECT_EQ(end.status, 0);
      EXPECT_GE(w.now_ns(), 50 * MS);
      EXPECT_LT(w.now_ns(), 52 * MS);
    }
  }
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunNormally) {
  for (const Activity& c : ACTIVITIES) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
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
  struct Case {
    const char* name;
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
    WindowConfig o = fast_config();
    o.strict_keys = c.strict;
    TestWindow w(o);
    EXPECT_EQ(keys_from(w, c.events), c.expected);
  }
}

TEST_F(WindowTest, WindowKeysReachNothingAndIgnoreRepeat) {
  {
    TestWindow w;
    ASSERT_FALSE(w.is_fullscreen());
    ASSERT_TRUE(w.sound_audible());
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
      EXPECT_TRUE(keys_from(w, {s.event}).empty());
      EXPECT_EQ(w.is_fullscreen(), s.fullscreen_after);
      EXPECT_EQ(w.sound_audible(), s.audible_after);
    }
  }
  WindowConfig o = fast_config();
  o.fullscreen = true;
  EXPECT_TRUE(TestWindow(o).is_fullscreen());
}

TEST_F(WindowTest, WaitingAndWorkingFollowRealTime) {
  // On a clock that jumps instead of sleeping: the window sleeps exactly as long as the
  // emulated time it let pass needs at the pace.
  WindowConfig o = fast_config();
  o.speed = 2;
  JumpingClock clock;
  const HostTime start = clock.now();
  TestWindow w(o, {{60 * MS, 'k'}}, clock);
  EXPECT_EQ(w.read_key(), 'k');
  EXPECT_EQ(w.now_ns(), 60 * MS);
  EXPECT_GE(clock.now() - start, std::chrono::milliseconds(30));
  // Sync points lie a frame of real time apart: the last one here at 126 ms of emulated time.
  for (int i = 0; i < 40; ++i) w.charge(2 * MS);
  EXPECT_GE(clock.now() - start, std::chrono::milliseconds(63));
  EXPECT_LE(clock.now() - start, std::chrono::milliseconds(70));
}

TEST_F(WindowTest, ATypedKeyEndsABlockingRead) {
  WindowConfig o = fast_config();
  o.stop_after_ns = 10'000 * MS;  // ends the test instead of hanging it
  TestWindow w(o);
  w.charge(MS);
  SDL_Event e = text_input("x");
  SDL_PushEvent(&e);
  EXPECT_EQ(w.read_key(), 'x');
}

// Keeps a copy of every sample handed to the audio device.
struct CapturingWindow : TestWindow {
  using TestWindow::TestWindow;
  std::vector<float> captured;
  void play_samples(const std::vector<float>& samples) override {
    captured.insert(captured.end(), samples.begin(), samples.end());
    WindowMachine::play_samples(samples);
  }
};

TEST_F(WindowTest, TheDevicePlaysTheSpeakerInOrderAtTheVolume) {
  // SDL's disk driver writes what the device plays (48 kHz mono float, as asked) to a file.
  const std::string played = temp_path("played.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
  WindowConfig o = fast_config();
  o.speed = 1;  // the device plays in real time
  o.volume = 50;
  std::vector<float> expected;
  {
    CapturingWindow w(o);
    ASSERT_TRUE(w.sound_kept());
    w.tone(1193, 60);  // 1 kHz for 27 ms
    w.charge(10 * MS);
    w.tone(2386, 100);
    for (int i = 0; i < 100; ++i) w.charge(2 * MS);  // long enough for the queue to drain
    expected = w.captured;
  }
  std::vector<float> device = read_floats(read_file(played));

  // Silence (the prebuffer, or an underrun on a busy host) only ever comes in between.
  auto sound_only = [](const std::vector<float>& v, float scale) {
    std::vector<float> out;
    for (float x : v) {
      if (x != 0.0f) out.push_back(x * scale);
    }
    return out;
  };
  std::vector<float> want = sound_only(expected, 0.5f), got = sound_only(device, 1.0f);
  ASSERT_GT(want.size(), 48u * 60);  // both tones and some of the cone's decay
  ASSERT_GE(got.size(), 48u * 60);
  ASSERT_LE(got.size(), want.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
}

TEST_F(WindowTest, AtTwiceThePaceTheSoundPlaysTwiceAsFastAndHigh) {
  const std::string played = temp_path("paced.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
  WindowConfig o = fast_config();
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
  ASSERT_GT(last - first, 48u * 60);
  // The speaker is heard at the real pace: 580 ms of emulated time give about 290 ms of
  // samples, less what is still queued when the window closes.
  EXPECT_NEAR(double(emulated), 48000 * 0.29, 960);
  // 90 ms of real time at 2 kHz: 180 cycles. Measured between the wave's first and last sign
  // changes, as the cone's decay after the tone stays loud for a few milliseconds.
  std::size_t first_change = 0, last_change = 0;
  int changes = 0;
  for (std::size_t i = first + 1; i < last; ++i) {
    if ((device[i - 1] < 0) == (device[i] < 0)) continue;
    if (!changes++) first_change = i;
    last_change = i;
  }
  double hz = (changes - 1) / 2.0 / (double(last_change - first_change) / 48000.0);
  EXPECT_NEAR(hz, 2000.0, 100.0);
  EXPECT_NEAR(double(last_change - first) / 48000.0, 0.090, 0.01);
}

namespace {

// What the whole window must show: the reference picture inside its letterbox.
std::vector<std::uint32_t> expected_window(const ScreenMemory& screen, int palette, int w, int h,
                                           bool aspect) {
  std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h), 0);
  PixelRect r = picture_rect(w, h, aspect);
  std::vector<std::uint32_t> pic = reference_scale(decoded(screen, palette), r.w, r.h);
  for (int y = 0; y < r.h; ++y)
    std::copy_n(pic.begin() + std::ptrdiff_t(y) * r.w, r.w,
                out.begin() + std::ptrdiff_t(r.y + y) * w + r.x);
  return out;
}

}  // namespace

namespace {

// Writes to screen memory step by step, presenting after each, and compares what `shown` reads
// back of the window with the reference picture.
void check_shows_decoded_screen(
    SDL_Window* window, Presenter& presenter, bool aspect,
    const std::function<std::vector<std::uint32_t>(int&, int&)>& shown) {
  ScreenMemory screen{};
  int palette = 0;
  unsigned seed = 99;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int step = 0; step < 12; ++step) {
    // A few sprite-sized writes, a whole row, a write at the memory's ends, a palette change,
    // the window made larger (a new surface).
    for (int k = 0; k < 5; ++k) {
      unsigned at = next() % SCREEN_BYTES;
      for (unsigned i = 0; i < 1 + next() % 6; ++i)
        screen[(at + i * 80) % SCREEN_BYTES] = std::uint8_t(next());
    }
    if (step % 4 == 1) std::fill_n(screen.begin() + 0x2000 + 40 * 80, 80, 0xE4);
    if (step % 4 == 2) screen[0] = screen[SCREEN_BYTES - 1] = std::uint8_t(next());
    if (step == 7) palette = 1;
    if (step == 9) {
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      SDL_SetWindowSize(window, w + 37, h + 20);
      presenter.invalidate();  // as the window's size-changed event does
    }
    ASSERT_TRUE(presenter.changed(screen, palette));
    ASSERT_TRUE(presenter.present(screen, palette));
    EXPECT_FALSE(presenter.changed(screen, palette));
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels = shown(w, h);
    ASSERT_GT(w, 0);
    ASSERT_EQ(pixels, expected_window(screen, palette, w, h, aspect)) << "step " << step;
  }
}

}  // namespace

TEST_F(WindowTest, TheWindowShowsTheDecodedScreenAfterAnyWrites) {
  // Under the dummy driver the window's surface holds what would be on the screen.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  struct Case {
    int w, h;
    bool aspect;
  } cases[] = {{960, 720, true}, {933, 700, true}, {800, 600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, c.w, c.h, 0);
    ASSERT_NE(window, nullptr);
    Presenter presenter(window, c.aspect);
    check_shows_decoded_screen(window, presenter, c.aspect, [&](int& w, int& h) {
      SDL_Surface* s = SDL_GetWindowSurface(window);
      w = s->w;
      h = s->h;
      std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
      SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGB888,
                        out.data(), w * 4);
      EXPECT_EQ(presenter.shown_pixels(w, h), out);
      return out;
    });
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {

// An X server of its own, without a window manager, for as long as the test runs.
struct BareXServer {
  BareXServer() {
    // Servers started at once may race for a display number; one that lost is started again.
    for (int attempt = 0; attempt < 3 && display.empty(); ++attempt) {
      start();
      if (!display.empty() && !answers()) stop();
    }
  }
  void start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[16] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);  // the display's number, once it is up
    close(fds[0]);
    if (n > 0) display = ":" + std::string(buf, std::size_t(n - (buf[n - 1] == '\n')));
  }
  // Whether our own server is the one that answers on the display: a server that lost the
  // race ends soon after, while another test's server may still answer there for a while.
  bool answers() {
    for (int i = 0; i < 20; ++i) {
      if (run_command("xwininfo -root -display " + display + " >/dev/null 2>&1") == 0) {
        usleep(100'000);
        if (waitpid(pid, nullptr, WNOHANG) == 0) return true;
        pid = -1;  // it has ended and been waited for
        return false;
      }
      usleep(50'000);
    }
    return false;
  }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
    display.clear();
  }
  ~BareXServer() { stop(); }
  // SDL in this process opens its windows there, with the dummy sound device.
  void use() const {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  pid_t pid = -1;
  std::string display;
};

// The size the X server gives the window named `name`, as another client sees it.
std::pair<int, int> x_window_size(const std::string& display, const char* name) {
  const std::string cmd = "xwininfo -display " + display + " -name '" + name + "' 2>/dev/null";
  std::pair<int, int> size{0, 0};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return size;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    std::sscanf(line, " Width: %d", &size.first);
    std::sscanf(line, " Height: %d", &size.second);
  }
  pclose(p);
  return size;
}

}  // namespace

TEST(BareXServer, F11AndAltEnterFillTheDisplayAndComeBack) {
  if (run_command("command -v xwininfo >/dev/null") != 0) GTEST_SKIP() << "no xwininfo";
  BareXServer x;
  if (x.display.empty()) GTEST_SKIP() << "no Xvfb";
  x.use();
  WindowConfig o = fast_config();
  o.scale = 2;
  TestWindow w(o);
  // The X server answers in its own time: the window's size is looked at until it settles.
  auto settles_at = [&](std::pair<int, int> want) {
    std::pair<int, int> got;
    for (int i = 0; i < 1000; ++i) {
      for (int k = 0; k < 20; ++k) w.charge(100 * MS);
      got = x_window_size(x.display, "Coilrunner");
      int sw = 0, sh = 0;
      w.shown_pixels(sw, sh);
      if (got == want && std::pair{sw, sh} == want) return true;
    }
    ADD_FAILURE() << "window " << got.first << "x" << got.second << ", wanted " << want.first << "x"
                  << want.second;
    return false;
  };
  ASSERT_TRUE(settles_at({640, 480}));
  const WindowGeometry before = w.place();
  struct Step {
    SDL_Event key;
    bool full;
    std::pair<int, int> size;
  } steps[] = {
      {key_down(SDLK_F11, SDL_SCANCODE_F11), true, {1280, 1024}},
      {key_down(SDLK_F11, SDL_SCANCODE_F11), false, {640, 480}},
      {key_down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), true, {1280, 1024}},
      {key_down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), false, {640, 480}},
  };
  for (const Step& s : steps) {
    push_events({s.key});
    EXPECT_TRUE(settles_at(s.size));
    EXPECT_EQ(w.is_fullscreen(), s.full);
    // What a game started now would open: the window as it was before fullscreen.
    WindowGeometry p = w.place();
    EXPECT_EQ(p.w, 640);
    EXPECT_EQ(p.h, 480);
    EXPECT_EQ(p.fullscreen, s.full);
  }
  EXPECT_EQ(w.place(), before);
}

#ifdef COIL_HAVE_XSHM
TEST(BareXServer, TheServerShowsTheDecodedScreenAfterAnyWrites) {
  // The pixels go to the X server in shared memory: what it shows, read back from it.
  BareXServer x;
  if (x.display.empty()) GTEST_SKIP() << "no Xvfb";
  x.use();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  for (auto [w0, h0] : {std::pair{960, 720}, std::pair{933, 700}}) {
    SCOPED_TRACE(std::to_string(w0) + "x" + std::to_string(h0));
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, w0, h0, 0);
    ASSERT_NE(window, nullptr);
    Presenter presenter(window, true);
    EXPECT_TRUE(presenter.shares_memory_with_x());
    check_shows_decoded_screen(window, presenter, true,
                               [&](int& w, int& h) { return x_window_pixels(window, w, h); });
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
#endif

TEST(BareXServer, AKeyTypedIntoTheWindowReachesABlockingRead) {
  // Under X the window waits on the display's connection itself, not in SDL's wait.
  if (run_command("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  BareXServer x;
  if (x.display.empty()) GTEST_SKIP() << "no Xvfb";
  x.use();
  WindowConfig o = fast_config();
  o.speed = 1;
  TestWindow w(o);
  ASSERT_EQ(run_command("DISPLAY=" + x.display +
                        " timeout 20 xdotool search --sync --name Coilrunner key --window %1 x"
                        " >/dev/null 2>&1 &"),
            0);
  EXPECT_EQ(w.read_key(), 'x');
}

TEST(WindowStart, WithoutADisplayOneClearLineBeforeAnythingElse) {
  struct Case {
    const char* env;
    const char* line;
  } cases[] = {
      {"-u DISPLAY -u WAYLAND_DISPLAY",
       "game: no display: DISPLAY and WAYLAND_DISPLAY are unset (--headless runs without one)\n"},
      {"-u WAYLAND_DISPLAY DISPLAY=:4077", "game: cannot reach display :4077\n"},
      {"-u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-77",
       "game: cannot reach display wayland-77: XDG_RUNTIME_DIR is unset\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    const std::string err = temp_path("start.err");
    EXPECT_EQ(run_command(std::string("env -u SDL_VIDEODRIVER ") + c.env + " '" + COIL_GAME_EXE +
                          "' 2>'" + err + "'"),
              1);
    EXPECT_EQ(read_text_file(err), c.line);
  }
}

TEST(BareXServer, ADisplayGoneUnderTheWindowFinishesTheRunWithStatusOne) {
  if (run_command("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  struct Case {
    const char* name;
    bool server_ends;  // else another client destroys the window
  } cases[] = {{"the server ends", true}, {"the window is destroyed", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BareXServer x;
    if (x.display.empty()) GTEST_SKIP() << "no Xvfb";
    const std::string keys =
        temp_path(std::string("lost-") + (c.server_ends ? "server" : "window"));
    const std::string rc = keys + ".rc", err = keys + ".err";
    const std::string env = "DISPLAY=" + x.display + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ";
    ASSERT_EQ(run_command("(" + env + "'" + COIL_GAME_EXE + "' --no-config --record '" + keys +
                          "' 2>'" + err + "'; echo $? >'" + rc + "') >/dev/null &"),
              0);
    // Once the window is there, it is taken away.
    ASSERT_EQ(run_command("DISPLAY=" + x.display +
                          " timeout 20 xdotool search --sync --name Coilrunner >/dev/null"),
              0);
    if (c.server_ends) {
      kill(x.pid, SIGTERM);
      waitpid(x.pid, nullptr, 0);
      x.pid = -1;
    } else {
      ASSERT_EQ(run_command("DISPLAY=" + x.display +
                            " xdotool search --name Coilrunner windowclose >/dev/null 2>&1"),
                0);
    }
    for (int i = 0; i < 600 && read_text_file(rc).empty(); ++i) usleep(50'000);
    EXPECT_EQ(read_text_file(rc), "1\n");
    EXPECT_EQ(read_text_file(err), "game: the display went away\n");
    const std::string recorded = read_text_file(keys);
    EXPECT_NE(recorded.find("\n# end "), std::string::npos) << recorded;
  }
}
