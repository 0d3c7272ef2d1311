// SPDX-License-Identifier: MIT
// Recordings made in the window replay headless: every key reaches the buffer at the same
// emulated time, so the program sees it at the same poll, even a key typed while it waited.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/pc/key_script.h"
#include "frontends/sdl/sdl_test_support.h"
#include "run/recording.h"
#include "support/test_support.h"

namespace {

constexpr std::uint64_t MS = 1'000'000;

// Every key a program read and the emulated time it had it.
using Seen = std::vector<std::pair<std::uint64_t, std::uint8_t>>;

// A fixed sequence of work, polling for keys and blocking for them. `act(n)` is where the
// player does something; it may start a thread that types later, while the program waits.
Seen play(Machine& m, const std::function<void(int)>& act) {
  Seen seen;
  auto poll = [&] {
    while (m.key_waiting()) {
      std::uint8_t k = m.read_key();
      seen.push_back({m.now_ns(), k});
    }
  };
  auto wait = [&] {
    std::uint8_t k = m.read_key();
    seen.push_back({m.now_ns(), k});
  };
  act(0);  // typed while the program works
  for (int i = 0; i < 600; ++i) {
    m.charge(700'000);
    poll();
  }
  act(1);  // typed while it waits
  wait();
  for (int i = 0; i < 100; ++i) {
    m.charge(300'000);
    poll();
  }
  act(2);  // typed just before it waits: they arrive once it does
  wait();
  poll();
  act(3);  // a key press, not text, while it waits
  wait();
  for (int i = 0; i < 400; ++i) {
    m.charge(900'000);
    poll();
  }
  return seen;
}

TEST_F(WindowTest, TypedKeysRecordedInTheWindowReplayHeadlessAtTheSameTimes) {
  const std::string path = temp_path("typed.keys");
  WindowConfig o = fast_config();
  o.speed = 10;  // the work between the player's actions passes a few sync points
  o.stop_after_ns = 100'000'000 * MS;  // a lost event ends the test instead of hanging it
  Seen in_window;
  {
    TestWindow w(o);
    KeyRecorder recorder(path);
    w.set_recorder(&recorder);
    std::vector<std::unique_ptr<LaterEvents>> typing;
    in_window = play(w, [&](int n) {
      using std::chrono::milliseconds;
      switch (n) {
        case 0: push_events({text_input("k"), key_down(SDLK_UP, SDL_SCANCODE_UP)}); break;
        case 1:
          typing.push_back(
              std::make_unique<LaterEvents>(milliseconds(30), std::vector{text_input("z")}));
          break;
        case 2:
          push_events(
              {text_input("+"), key_down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), text_input("n")});
          break;
        case 3:
          typing.push_back(std::make_unique<LaterEvents>(
              milliseconds(30), std::vector{key_down(SDLK_RETURN, SDL_SCANCODE_RETURN)}));
          break;
      }
    });
    w.set_recorder(nullptr);
    ASSERT_TRUE(recorder.close());
  }
  const std::vector<std::uint8_t> keys = {'k', 'a', 'z', '+', 27, 'n', 13};
  ASSERT_EQ(in_window.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(in_window[i].second, keys[i]) << i;

  std::string error;
  auto script = parse_key_script(read_text_file(path), error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->keys.size(), keys.size());
  // A key read by a blocking read was recorded at the very time the read ended; a polled one no
  // later than it was seen.
  for (std::size_t i : {2u, 3u, 6u}) EXPECT_EQ(script->keys[i].t_ns, in_window[i].first) << i;
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_LE(script->keys[i].t_ns, in_window[i].first) << i;
  // The waits followed real time: the clock moved on while the program waited.
  EXPECT_GT(in_window[2].first, in_window[1].first + 100 * MS);

  TestMachine headless(script->keys);
  EXPECT_EQ(play(headless, [](int) {}), in_window);
  EXPECT_EQ(headless.keys_left(), 0u);
}

// The trace and screen of a run, as files.
struct RunFiles {
  std::string trace, screen, wav;
  explicit RunFiles(const std::string& name)
      : trace(temp_path(name + ".trace")),
        screen(temp_path(name + ".screen")),
        wav(temp_path(name + ".wav")) {}
  std::string args(bool with_wav = true) const {
    return " --trace " + trace + " --dump-screen " + screen + (with_wav ? " --wav " + wav : "");
  }
};

TEST_F(WindowTest, AGamePlayedInTheWindowReplaysHeadlessByteForByte) {
  // The window delivers scripted keys as it delivers typed ones: through the buffer, recorded.
  const std::string script = temp_path("played.keys"), recording = temp_path("recorded.keys");
  write_text_file(script,
                  "# seed 1234\n"
                  "0.5 k\n1.5 up\n2 esc\n3 x\n3.25 l\n4 p\n5 -\n6 +\n7 s\n7.5 z\n");
  const std::string stop = " --stop-after 9";
  const RunFiles window("window"), replay("replay"), unbounded("unbounded");
  std::string err;
  ASSERT_EQ(run_program_file(COIL_GAME_EXE,
                             "--speed 100 --scale 1 --keys " + script + " --record " + recording +
                                 window.args() + stop,
                             &err),
            0)
      << err;

  const std::string recorded = read_text_file(recording);
  EXPECT_NE(recorded.find("\n# seed 1234\n"), std::string::npos) << recorded;
  int key_lines = 0;
  std::istringstream lines(recorded);
  for (std::string line; std::getline(lines, line);) key_lines += !line.empty() && line[0] != '#';
  EXPECT_GT(key_lines, 0) << recorded;
  EXPECT_NE(recorded.find("\n# end 9."), std::string::npos) << recorded;

  // The seed comes from the recording, and so does the end when --stop-after is not given.
  ASSERT_EQ(run_program_file(COIL_GAME_EXE, "--headless --keys " + recording + replay.args() + stop,
                             &err),
            0)
      << err;
  ASSERT_EQ(run_program_file(COIL_GAME_EXE,
                             "--headless --keys " + recording + unbounded.args(false), &err),
            0)
      << err;
  for (const RunFiles* run : {&replay, &unbounded}) {
    EXPECT_EQ(read_file(run->trace), read_file(window.trace));
    EXPECT_EQ(read_file(run->screen), read_file(window.screen));
  }
  EXPECT_EQ(read_file(replay.wav), read_file(window.wav));
  EXPECT_EQ(read_file(window.screen).size(), 16384u);
}

}  // namespace
