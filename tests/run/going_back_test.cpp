// SPDX-License-Identifier: MIT
// F5, F9 and F8 in the window: a save, a load and a rewind go back by replaying the run's keys
// from the program's start, and play goes on from exactly the moment they name.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/game/game.h"
#include "core/pc/heap_route.h"
#include "frontends/sdl/sdl_test_support.h"
#include "run/bodies.h"
#include "run/run.h"
#include "run/save_state.h"
#include "run/user_dirs.h"
#include "run/wav_writer.h"
#include "support/test_support.h"

namespace {

constexpr ProgramInfo GAME_INFO = {"game", "", true, false, nullptr};
const std::string GAME = COIL_GAME_EXE;
const std::string PLAYED = std::string(COIL_TEST_DATA) + "/golden/played.keys";
constexpr std::uint64_t S = 1'000'000'000;

using Screen = std::array<std::uint8_t, SCREEN_BYTES>;

// A window run of the game in this process. `press` gives the window keys to press at emulated
// times on the run as it first plays; each time the run goes on from a replayed moment, that
// moment and its screen are noted. Going back either puts back a copy of the run, hooks and
// all, or starts the program again without them: what a hook does only once is noted here.
struct GoingBack {
  std::vector<std::pair<std::uint64_t, SDL_Keycode>> press;
  std::function<void()> at_8s;           // on the run as it first plays
  std::function<void(Machine&)> at_12s;  // likewise
  // Pressed that long after play first goes on from a replayed moment.
  std::vector<std::pair<std::uint64_t, SDL_Keycode>> press_after;
  std::vector<std::uint64_t> live_at;
  std::vector<Screen> live_screen;

  bool started = false;
  bool replay_seen = false;  // the run replays towards a moment not noted yet
  std::size_t pressed_after = 0;

  static void press_now(SDL_Keycode sym) {
    push_events({key_down(sym, SDL_GetScancodeFromKey(sym))});
  }

  // Looks at the run every millisecond of it: where a replay ends, and the keys due after it.
  // The hooks run inside the run; what they keep here is the test's.
  std::uint64_t look(Machine& m, std::uint64_t now) {
    AllocateBeside here(this);
    if (m.replaying()) replay_seen = true;
    if (replay_seen && now >= m.live_ns()) {
      replay_seen = false;
      live_at.push_back(m.live_ns());
      live_screen.push_back(m.screen());
    }
    while (!live_at.empty() && pressed_after < press_after.size() &&
           now >= live_at[0] + press_after[pressed_after].first)
      press_now(press_after[pressed_after++].second);
    std::uint64_t next = now + 1'000'000;
    if (replay_seen) next = std::min(next, m.live_ns());
    return next;
  }

  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return run_program(int(args.size()), argv.data(), GAME_INFO, [this](RunContext& ctx) {
      Machine& m = ctx.machine;
      // Started again towards a replayed moment (--continue, or going back by replaying).
      if (ctx.resumed) replay_seen = true;
      if (!started) {
        started = true;
        for (auto [at, sym] : press)
          m.add_clock_hook(at, [sym, &ctx](std::uint64_t) {
            if (!ctx.resumed) press_now(sym);
            return Machine::NEVER;
          });
        if (at_8s)
          m.add_clock_hook(8 * S, [this, &ctx](std::uint64_t) {
            AllocateBeside here(this);
            if (!ctx.resumed) at_8s();
            return Machine::NEVER;
          });
        if (at_12s)
          m.add_clock_hook(12 * S, [this, &ctx, &m](std::uint64_t) {
            AllocateBeside here(this);
            if (!ctx.resumed) at_12s(m);
            return Machine::NEVER;
          });
      }
      m.add_clock_hook(m.now_ns(), [this, &m](std::uint64_t now) { return look(m, now); });
      Game g(m);
      g.trace = ctx.trace;
      game_main(g);
    });
  }
};

// The video's picture packets and how long its sound lasts.
std::pair<std::int64_t, double> video_frames_and_sound(const std::string& path) {
  AVFormatContext* f = nullptr;
  if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0) return {0, 0};
  avformat_find_stream_info(f, nullptr);
  std::int64_t frames = 0;
  double sound = 0;
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(f, pkt) >= 0) {
    const AVStream* st = f->streams[pkt->stream_index];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ++frames;
    if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
      sound = std::max(sound, double(pkt->pts + pkt->duration) * av_q2d(st->time_base));
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  avformat_close_input(&f);
  return {frames, sound};
}

std::vector<std::uint8_t> as_bytes(const Screen& s) { return {s.begin(), s.end()}; }

// The keys of a script up to `until_ns`, as a script of their own.
std::string keys_up_to(const std::string& script_path, std::uint64_t until_ns) {
  std::string error;
  auto script = parse_key_script(read_text_file(script_path), error);
  EXPECT_TRUE(script) << error;
  std::string out = "# seed " + std::to_string(script->seed.value_or(0)) + "\n";
  for (const ScriptedKey& k : script->keys)
    if (k.t_ns <= until_ns)
      out += format_seconds(k.t_ns) + " " + key_name(key_code(k.key, false)) + "\n";
  return out;
}

TEST_F(WindowTest, F5SavesF9LoadsThatMomentAndTheGameGoesOn) {
  const std::string trace = temp_path("loaded.jsonl");
  GoingBack run;
  run.press = {{20 * S, SDLK_F5}, {40 * S, SDLK_F9}};
  ASSERT_EQ(run.run({"--speed", "50", "--scale", "1", "--keys", PLAYED, "--stop-after", "45",
                     "--trace", trace}),
            0);
  const std::string save = newest_save(saves_path(user_dirs()));
  ASSERT_FALSE(save.empty());
  std::string error;
  auto saved = parse_save_state(read_text_file(save), error);
  ASSERT_TRUE(saved) << error;
  // The key is seen at the window's next sync point, within a frame.
  EXPECT_NEAR(double(saved->end_ns), double(20 * S), double(S));

  // Play went on once, at the save's end, from the screen a fresh replay of it shows there.
  ASSERT_EQ(run.live_at.size(), 1u);
  EXPECT_EQ(run.live_at[0], saved->end_ns);
  const std::string dump = temp_path("saved-moment.bin");
  ASSERT_EQ(run_program_file(GAME, "--headless --keys " + save + " --dump-screen " + dump), 0);
  EXPECT_EQ(as_bytes(run.live_screen[0]), read_file(dump));

  // The trace holds the run as finally played: the save's replay, then no more keys.
  const std::string again = temp_path("loaded-again.jsonl");
  ASSERT_EQ(
      run_program_file(GAME, "--headless --keys " + save + " --stop-after 45 --trace " + again), 0);
  EXPECT_EQ(read_text_file(trace), read_text_file(again));
}

TEST_F(WindowTest, F8TakesBackFiveSecondsAndTheRecordingHoldsTheRunAsPlayed) {
  struct Case {
    std::uint64_t press, back;  // s
  } cases[] = {{20, 15}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    const std::string record = temp_path("rewound.keys"), trace = temp_path("rewound.jsonl");
    GoingBack run;
    run.press = {{c.press * S, SDLK_F8}};
    ASSERT_EQ(run.run({"--speed", "50", "--scale", "1", "--keys", PLAYED, "--stop-after", "25",
                       "--record", record, "--trace", trace}),
              0);
    ASSERT_EQ(run.live_at.size(), 1u);
    const std::uint64_t back = run.live_at[0];
    EXPECT_NEAR(double(back), double(c.back * S), double(S));

    // The same as a run of the recording cut where play went on.
    const std::string cut = temp_path("cut.keys"), cut_trace = temp_path("cut.jsonl");
    write_text_file(cut, keys_up_to(PLAYED, back));
    ASSERT_EQ(run_program_file(
                  GAME, "--headless --keys " + cut + " --stop-after 25 --trace " + cut_trace),
              0);
    EXPECT_EQ(read_text_file(trace), read_text_file(cut_trace));

    // And the recording replays it exactly.
    const std::string replayed = temp_path("rewound-replayed.jsonl");
    ASSERT_EQ(run_program_file(GAME, "--headless --keys " + record + " --trace " + replayed), 0);
    EXPECT_EQ(read_text_file(trace), read_text_file(replayed));
  }
}

// The sound file and the video keep what the player heard and saw: 20 s, then from 15 s to the
// end; five seconds more than the run lasted.
TEST_F(WindowTest, AfterF8TheSoundAndTheVideoHoldWhatThePlayerHeardAndSaw) {
  const std::string wav = temp_path("heard.wav"), video = temp_path("seen.mp4"),
                    record = temp_path("heard.keys");
  GoingBack run;
  run.press = {{20 * S, SDLK_F8}};
  ASSERT_EQ(
      run.run({"--speed", "50", "--scale", "1", "--keys", PLAYED, "--stop-after", "25", "--wav",
               wav, "--video", video, "--video-size", "320x240", "--record", record}),
      0);
  std::string error;
  auto played = parse_key_script(read_text_file(record), error);
  ASSERT_TRUE(played && played->end_ns) << error;
  const double heard = double(*played->end_ns + 5 * S) / 1e9;
  EXPECT_NEAR(double(read_wav(wav).size()), heard * 48000, 2);
  auto [frames, sound] = video_frames_and_sound(video);
  EXPECT_NEAR(double(frames), std::floor(heard * 60) + 1, 1);
  EXPECT_NEAR(sound, heard, 0.03);
}

// Far into a run, going back replays only the trace after the last note of its place; the
// trace and a save made afterwards are still those of the run as played.
TEST_F(WindowTest, F8FarIntoARunKeepsTheTraceAndItsDigestWhole) {
  const std::string trace = temp_path("far.jsonl"), dir = saves_path(user_dirs());
  std::filesystem::remove_all(dir);
  GoingBack run;
  run.press = {{70 * S, SDLK_F8}};
  run.press_after = {{2 * S, SDLK_F5}};
  ASSERT_EQ(run.run({"--speed", "100", "--scale", "1", "--keys", PLAYED, "--stop-after", "75",
                     "--trace", trace}),
            0);
  ASSERT_EQ(run.live_at.size(), 1u);
  const std::uint64_t back = run.live_at[0];
  EXPECT_NEAR(double(back), double(65 * S), double(S));

  const std::string cut = temp_path("far-cut.keys"), cut_trace = temp_path("far-cut.jsonl");
  write_text_file(cut, keys_up_to(PLAYED, back));
  ASSERT_EQ(
      run_program_file(GAME, "--headless --keys " + cut + " --stop-after 75 --trace " + cut_trace),
      0);
  EXPECT_EQ(read_text_file(trace), read_text_file(cut_trace));

  const std::string save = newest_save(dir), replayed = temp_path("far-save.jsonl");
  ASSERT_FALSE(save.empty());
  ASSERT_EQ(run_program_file(GAME, "--headless --load " + save), 0);
  ASSERT_EQ(run_program_file(GAME, "--headless --keys " + save + " --trace " + replayed), 0);
  std::string error;
  auto saved = parse_save_state(read_text_file(save), error);
  ASSERT_TRUE(saved) << error;
  TraceDigest digest;
  digest.add(read_text_file(replayed));
  EXPECT_EQ(digest.hex(), saved->trace_sha256);
}

TEST_F(WindowTest, F9RefusesASaveThatDoesNotMatchAndPlayGoesOnWhereItWas) {
  const std::string trace = temp_path("refused.jsonl");
  const std::string dir = saves_path(user_dirs());
  std::filesystem::remove_all(dir);
  GoingBack run;
  run.press = {{5 * S, SDLK_F5}, {10 * S, SDLK_F9}};
  run.at_8s = [&] {  // the save, as if another version had made it
    const std::string save = newest_save(dir);
    std::string text = read_text_file(save);
    const std::size_t at = text.find("# trace-sha256 ") + 15;
    text.replace(at, 64, std::string(64, '0'));
    write_text_file(save, text);
  };
  testing::internal::CaptureStderr();
  ASSERT_EQ(run.run({"--speed", "50", "--scale", "1", "--keys", PLAYED, "--stop-after", "15",
                     "--trace", trace}),
            0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("the replay does not reach the saved game (its trace digest differs); not "
                     "loaded"),
            std::string::npos)
      << err;
  // Play goes on where it was (the save's own moment may be seen first, as its replay ends
  // and its check fails).
  ASSERT_FALSE(run.live_at.empty());
  EXPECT_NEAR(double(run.live_at.back()), double(10 * S), double(S));

  const std::string cut = temp_path("where-it-was.keys"), cut_trace = temp_path("where.jsonl");
  write_text_file(cut, keys_up_to(PLAYED, run.live_at.back()));
  ASSERT_EQ(
      run_program_file(GAME, "--headless --keys " + cut + " --stop-after 15 --trace " + cut_trace),
      0);
  EXPECT_EQ(read_text_file(trace), read_text_file(cut_trace));
}

TEST_F(WindowTest, F9ShowsASavesTextOnTheTerminalWithItsControlBytesEscaped) {
  const std::string dir = saves_path(user_dirs());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Another version's save, shared: its version and a comment try to speak to the terminal.
  write_text_file(dir + "/20260101-000000.save",
                  "# seed 7\n# end 3.000000000\n# version 9\x1b]0;owned\x07\x1b[2J\n# \x1b[31mred\n"
                  "# trace-sha256 " +
                      std::string(64, '0') + "\n");
  GoingBack run;
  run.press = {{10 * S, SDLK_F9}};
  testing::internal::CaptureStderr();
  ASSERT_EQ(run.run({"--speed", "50", "--scale", "1", "--keys", PLAYED, "--stop-after", "12"}), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("made by Coilrunner 9\\x1B]0;owned\\x07\\x1B[2J"), std::string::npos) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  EXPECT_EQ(err.find('\x07'), std::string::npos) << err;
}

TEST_F(WindowTest, F9SaysWhyASavesFolderThatCannotBeReadShowsNoSave) {
  const std::string dir = saves_path(user_dirs());
  struct Case {
    const char* name;
    std::function<bool()> make;  // false: cannot be made here
    const char* reason;
  };
  const Case cases[] = {
      {"no permission",
       [&] {
         std::filesystem::create_directories(dir);
         ::chmod(dir.c_str(), 0);
         return ::access(dir.c_str(), R_OK) != 0;  // root reads it all the same
       },
       "Permission denied"},
      {"a file in its place",
       [&] {
         write_text_file(dir, "not a folder\n");
         return true;
       },
       "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    if (!c.make()) {
      std::cout << "skipped, as root modes are not enforced: " << c.name << "\n";
      ::chmod(dir.c_str(), 0700);
      continue;
    }
    GoingBack run;
    run.press = {{10 * S, SDLK_F9}};
    std::string shown;
    run.at_12s = [&](Machine& m) { shown = dynamic_cast<WindowMachine&>(m).message(); };
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run({"--speed", "50", "--scale", "1", "--keys", PLAYED, "--stop-after", "13"}),
              0);
    const std::string err = testing::internal::GetCapturedStderr();
    ::chmod(dir.c_str(), 0700);
    std::filesystem::remove_all(dir);
    EXPECT_NE(err.find("cannot look for saves in " + dir + ": " + c.reason), std::string::npos)
        << err;
    EXPECT_EQ(shown, std::string("No save to load: ") + c.reason);
    EXPECT_TRUE(run.live_at.empty());
  }
}

TEST_F(WindowTest, ContinueReplaysARecordingAndHandsTheKeyboardOverWhereItEnds) {
  const std::string recording = temp_path("to-continue.keys");
  write_text_file(recording, keys_up_to(PLAYED, 10 * S) + "# end " + format_seconds(10 * S) + "\n");
  const std::string alone = temp_path("continued-alone.jsonl");
  ASSERT_EQ(run_program_file(
                GAME, "--headless --keys " + recording + " --stop-after 15 --trace " + alone),
            0);
  for (const char* how : {"", "--watch"}) {
    SCOPED_TRACE(how);
    const std::string trace = temp_path("continued.jsonl");
    GoingBack run;
    run.press = {{3 * S, SDLK_a}};  // the player waits while the recording plays
    std::vector<std::string> args = {"--speed", "50",      "--scale",    "1",
                                     "--keys",  recording, "--continue", "--stop-after",
                                     "15",      "--trace", trace};
    if (*how) args.push_back(how);
    ASSERT_EQ(run.run(args), 0);
    EXPECT_EQ(run.live_at, std::vector<std::uint64_t>{10 * S});
    EXPECT_EQ(read_text_file(trace), read_text_file(alone));
  }
}

// A high score lost to a full disk stays lost when the player goes back before it: the body
// that starts again keeps nothing of its own to lose, and the run's status is 1 all the same.
TEST_F(WindowTest, AHighScoreLostBeforeGoingBackStillFailsTheRun) {
  const std::string dir = temp_path("full-disk-window");
  const SmallTmpfs disk(dir);
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  disk.fill();
  const std::string table = dir + "/high-scores";
  // The seed's first game ends at once with a score for the table; ABC are its initials.
  const std::string keys = temp_path("lost-entry.keys");
  write_text_file(keys, "40 A\n40.5 B\n41 C\n");
  std::vector<std::string> args = {"game",   "--speed",  "50",     "--scale", "1",
                                   "--seed", "1",        "--keys", keys,      "--stop-after",
                                   "45",     "--scores", table};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  bool went_back = false;
  const int status =
      run_program(int(args.size()), argv.data(), GAME_INFO, [&went_back](RunContext& ctx) {
        if (!ctx.resumed)
          ctx.machine.add_clock_hook(43 * S, [&ctx](std::uint64_t) {
            if (!ctx.resumed) GoingBack::press_now(SDLK_F8);
            return Machine::NEVER;
          });
        ctx.machine.add_clock_hook(44 * S, [&ctx, &went_back](std::uint64_t) {
          went_back = went_back || ctx.resumed;
          return Machine::NEVER;
        });
        game_body(ctx);
      });
  EXPECT_TRUE(went_back);
  EXPECT_EQ(status, 1);
}

}  // namespace

namespace {

// F8 pressed once each at these moments of the run, in whichever of its pasts the clock first
// reaches them.
int rewind_at(const std::vector<std::uint64_t>& moments, std::vector<std::string> args,
              int& starts) {
  args.insert(args.begin(), "game");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<bool> pressed(moments.size());
  return run_program(int(args.size()), argv.data(), GAME_INFO, [&](RunContext& ctx) {
    ++starts;
    for (std::size_t i = 0; i < moments.size() && starts == 1; ++i)
      ctx.machine.add_clock_hook(moments[i], [&pressed, i](std::uint64_t) {
        if (!pressed[i]) GoingBack::press_now(SDLK_F8);
        pressed[i] = true;
        return Machine::NEVER;
      });
    game_body(ctx);
  });
}

}  // namespace

// Going back puts back a copy of the run: the program never starts again; the trace and the
// recording are those of the run as finally played, the sound and the video what the player
// heard and saw, each time.
TEST_F(WindowTest, F8AgainAndAgainPutsBackCopiesOfTheRunAsItWas) {
  const std::string trace = temp_path("copies.jsonl"), record = temp_path("copies.keys"),
                    wav = temp_path("copies.wav"), video = temp_path("copies.mp4");
  int starts = 0;
  const std::vector<std::uint64_t> presses = {30 * S, 40 * S, 60 * S, 61 * S, 85 * S};
  ASSERT_EQ(rewind_at(presses, {"--speed",      "100",    "--scale",  "1",    "--keys",  PLAYED,
                                "--stop-after", "95",     "--scores", "none", "--trace", trace,
                                "--record",     record,   "--wav",    wav,    "--video", video,
                                "--video-size", "320x240"},
                      starts),
            0);
  EXPECT_EQ(starts, 1);

  const std::string replayed = temp_path("copies-replayed.jsonl");
  ASSERT_EQ(
      run_program_file(GAME, "--headless --keys " + record + " --scores none --trace " + replayed),
      0);
  EXPECT_EQ(read_text_file(trace), read_text_file(replayed));
  // What the player heard: the whole run, and again the five seconds each F8 took back.
  std::string error;
  auto played = parse_key_script(read_text_file(record), error);
  ASSERT_TRUE(played && played->end_ns) << error;
  const double heard = double(*played->end_ns + 5 * S * presses.size()) / 1e9;
  // Each stretch heard rounds to whole samples, and each one seen to whole frames.
  EXPECT_NEAR(double(read_wav(wav).size()), heard * 48000, double(presses.size() + 1) * 1.5);
  auto [frames, sound] = video_frames_and_sound(video);
  EXPECT_NEAR(double(frames), std::floor(heard * 60) + 1, double(presses.size() + 1));
  EXPECT_NEAR(sound, heard, 0.03);
}

// F8 while the program waits for a key: the run is put back from the wait itself, replays to
// five seconds before, and goes on from there into the same wait. (A program of its own here:
// the game polls its keys, and waits only in its pause.)
TEST_F(WindowTest, F8WhileTheProgramWaitsForAKeyPutsBackACopyFromTheWait) {
  std::vector<std::string> args = {"game", "--speed", "10", "--scale", "1", "--stop-after", "20"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int starts = 0, passed_11s = 0;
  std::thread later;
  const int status = run_program(int(args.size()), argv.data(), GAME_INFO, [&](RunContext& ctx) {
    Machine& m = ctx.machine;
    ++starts;
    m.add_clock_hook(11 * S, [&](std::uint64_t) {
      ++passed_11s;
      return Machine::NEVER;
    });
    while (m.now_ns() < 12 * S) m.charge(1'000'000);
    // No hook runs while the program waits: F8 comes from outside, in real time (some 3 s of
    // the run at this pace).
    if (!later.joinable()) {
      AllocateBeside here(&later);
      later = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        GoingBack::press_now(SDLK_F8);
      });
    }
    m.read_key();
  });
  later.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(passed_11s, 2);  // before the wait, and again after going back from it
}
