// SPDX-License-Identifier: MIT
// The libretro core as a front end sees it: loaded with dlopen and played frame by frame, its
// pictures and sound are the headless game's, byte for byte; its states go on as if nothing
// happened, in this process and in another one; a state it cannot trust is refused.
#include <libretro.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/game/scores/scores.h"
#include "core/pc/display.h"
#include "core/pc/frames.h"
#include "frontends/headless/headless_machine.h"
#include "frontends/libretro/headless_run.h"
#include "frontends/libretro/retro_host.h"
#include "frontends/libretro/retro_input.h"
#include "gtest/gtest.h"
#include "run/bodies.h"
#include "run/font_file.h"
#include "run/wav_writer.h"
#include "support/test_support.h"

namespace {

const std::string CORE = COIL_LIBRETRO_CORE;
const std::string PLAYER = COIL_LIBRETRO_PLAYER;
const std::string PLAYED = COIL_TEST_DATA "/golden/played.keys";

KeyScript played_script() { return key_script_file(PLAYED); }

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  write_text_file(path, std::string(bytes.begin(), bytes.end()));
}

template <typename T>
std::vector<T> read_as(const std::string& path) {
  const std::vector<std::uint8_t> bytes = read_file(path);
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

}  // namespace

TEST(RetroCore, PlaysTheGoldenGameAsTheHeadlessGameDoes) {
  const KeyScript script = played_script();
  RetroHost host(CORE, fresh_dir("libretro-saves"));
  ASSERT_TRUE(host.load(PLAYED));
  EXPECT_EQ(host.width, 320u);
  EXPECT_EQ(host.height, 200u);
  EXPECT_EQ(host.fps, 60);
  EXPECT_EQ(host.sample_rate, Speaker::RATE);
  EXPECT_FLOAT_EQ(host.aspect, 4.0f / 3.0f);

  // A few moments across the game, the last in its last second.
  const std::uint64_t last = first_frame_from(*script.end_ns);
  for (std::uint64_t k :
       {std::uint64_t(1), std::uint64_t(59), std::uint64_t(2000), std::uint64_t(9001), last - 30}) {
    host.run(k - host.frames);
    const Shown headless = headless_game(script, frame_time_ns(k));
    EXPECT_TRUE(host.picture == headless.picture) << "frame " << k;
  }
  host.run(last - host.frames);
  // Each frame hands over exactly its 1/60 s of sound, and the whole is what --wav writes.
  EXPECT_EQ(host.sound.size(), last * Speaker::RATE / 60);
  EXPECT_FALSE(host.channels_differ);
  const Shown whole = headless_game(script, *script.end_ns);
  // --wav ends where the recording does, within the core's last frame.
  ASSERT_LE(host.sound.size() - whole.sound.size(), Speaker::RATE / 60);
  EXPECT_TRUE(std::equal(whole.sound.begin(), whole.sound.end(), host.sound.begin()));
  EXPECT_FALSE(host.shutdown_asked);
}

// The player's input at frame k of a run without content: a game started from the pad, steered
// from the keyboard and the pad, and left alone from frame 2400 on.
void play_frame(RetroHost& host, std::uint64_t k) {
  host.pad = k >= 100 && k < 104 ? 1u << RETRO_DEVICE_ID_JOYPAD_Y : 0;
  if (k > 300 && k < 2400 && k % 97 == 0) host.type(RETROK_UNKNOWN, "azkl"[k / 97 % 4]);
  if (k > 300 && k < 2400 && k % 131 == 0)
    host.pad = std::uint16_t(1u << (RETRO_DEVICE_ID_JOYPAD_UP + k / 131 % 4));
  host.run();
}

// Started at the title, the core plays the golden title run, then the game the title starts. A
// state made at the title takes this run back there, from the game; another process refuses it.
TEST(RetroCore, StartsAtTheTitleThenTheGame) {
  const std::string keys = COIL_TEST_DATA "/golden/title.keys";
  const std::optional<KeyScript> script = key_script_file(keys);
  RetroHost host(CORE, fresh_dir("libretro-title"));
  host.variables["coilrunner_start"] = "title";
  ASSERT_TRUE(host.load(keys));
  for (std::uint64_t k : {30, 1500, 2700}) {
    host.run(k - host.frames);
    EXPECT_TRUE(host.picture == headless_title(*script, frame_time_ns(k))) << "frame " << k;
  }
  const std::vector<std::uint8_t> at_title = host.serialize();
  ASSERT_FALSE(at_title.empty());
  // The key at 45 s starts the game.
  host.run(2800 - host.frames);
  EXPECT_FALSE(host.shutdown_asked);
  EXPECT_FALSE(host.serialize().empty());
  EXPECT_EQ(host.sound.size(), 2800u * Speaker::RATE / 60);
  const std::vector<std::uint32_t> in_game = host.picture;
  const std::vector<std::int16_t> title_to_game(host.sound.begin() + 2700 * Speaker::RATE / 60,
                                                host.sound.end());
  ASSERT_TRUE(host.unserialize(at_title));
  const std::size_t before = host.sound.size();
  host.run(100);
  EXPECT_TRUE(host.picture == in_game);
  EXPECT_TRUE(std::equal(host.sound.begin() + std::ptrdiff_t(before), host.sound.end(),
                         title_to_game.begin(), title_to_game.end()));
  const std::string dir = fresh_dir("libretro-title-state");
  write_bytes(dir + "/title.state", at_title);
  EXPECT_NE(run_program_file(PLAYER, CORE + " " + dir + " " + keys + " " + dir + "/title.state 1 " +
                                         dir + "/out"),
            0);
}

// The state at several moments, from loading on: copied back in the same run, replayed by
// another run of the core in this process, and by another process, the run goes on with the
// same pictures and sound; the live keys before it are part of it.
TEST(RetroCore, StatesGoOnByteForByte) {
  const std::string dir = fresh_dir("libretro-states");
  const std::uint64_t end = 4000;
  struct Moment {
    std::uint64_t frame;
    std::vector<std::uint8_t> state;
    std::size_t sound_at;
  };
  std::vector<Moment> moments;
  Shown straight;
  // The state loaded into `host`, which then plays on to the end: the same frames and sound.
  auto goes_on = [&](RetroHost& host, const Moment& at) {
    const std::size_t own = host.sound.size();
    ASSERT_TRUE(host.unserialize(at.state)) << "frame " << at.frame;
    for (std::uint64_t k = at.frame + 1; k <= end; ++k) play_frame(host, k);
    EXPECT_TRUE(host.picture == straight.picture) << "frame " << at.frame;
    EXPECT_TRUE(std::equal(host.sound.begin() + std::ptrdiff_t(own), host.sound.end(),
                           straight.sound.begin() + std::ptrdiff_t(at.sound_at),
                           straight.sound.end()))
        << "frame " << at.frame;
  };
  {
    RetroHost host(CORE, dir);
    ASSERT_TRUE(host.load());
    for (std::uint64_t k = 1; k <= end; ++k) {
      if (k == 1 || k == 2 || k == 701 || k == 2501) {
        moments.push_back({k - 1, host.serialize(), host.sound.size()});
        ASSERT_FALSE(moments.back().state.empty());
      }
      play_frame(host, k);
    }
    straight = {host.picture, host.sound};
    // Each state copied back into this run, which then plays on to the end again.
    for (const Moment& at : moments) goes_on(host, at);
  }
  for (const Moment& at : moments) {
    RetroHost host(CORE, dir);
    ASSERT_TRUE(host.load());
    host.run(5);  // a run of its own first: the state replaces it
    goes_on(host, at);
  }
  // Another process: the state as a file, loaded by a player of its own. It holds the keys
  // typed before it, each a line starting with its time.
  const Moment& at = moments.back();
  const std::string text(at.state.begin(), at.state.end());
  int key_lines = 0;
  for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
    key_lines += i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
  EXPECT_GE(key_lines, 30);
  write_bytes(dir + "/late.state", at.state);
  ASSERT_EQ(run_program_file(PLAYER, CORE + " " + dir + " - " + dir + "/late.state " +
                                         std::to_string(end - at.frame) + " " + dir + "/out"),
            0);
  EXPECT_TRUE(read_as<std::uint32_t>(dir + "/out.picture") == straight.picture);
  const std::vector<std::int16_t> sound = read_as<std::int16_t>(dir + "/out.sound");
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(),
                         straight.sound.begin() + std::ptrdiff_t(at.sound_at),
                         straight.sound.end()));
}

// Run-ahead as RetroArch does it, one and two frames ahead (each frame: back to the state after
// the last real frame, the real frame, a state, then frames ahead with the same input, shown
// and thrown away), and rewind (back 30 frames now and then, and the same frames again): the
// run is the one without them, to its last key and its trace's digest.
TEST(RetroCore, RunAheadAndRewindLeaveTheRunAsItWas) {
  const std::string dir = fresh_dir("libretro-ahead");
  // A recording of no keys: the run starts from its seed, and the player has it from the start.
  const std::string seeded = dir + "/seeded.keys";
  write_text_file(seeded, "# seed 4242\n");
  const std::uint64_t end = 2700;
  std::string straight;
  std::vector<std::uint32_t> straight_picture;
  {
    RetroHost host(CORE, dir);
    ASSERT_TRUE(host.load(seeded));
    for (std::uint64_t k = 1; k <= end; ++k) play_frame(host, k);
    straight = host.state_text();
    straight_picture = host.picture;
  }
  for (int ahead : {1, 2}) {
    RetroHost host(CORE, dir);
    ASSERT_TRUE(host.load(seeded));
    std::vector<std::uint8_t> real;
    for (std::uint64_t k = 1; k <= end; ++k) {
      if (!real.empty()) {
        ASSERT_TRUE(host.unserialize(real)) << k;
      }
      play_frame(host, k);
      ASSERT_TRUE(host.serialize(real)) << k;
      host.run(std::uint64_t(ahead));
    }
    ASSERT_TRUE(host.unserialize(real));
    EXPECT_EQ(host.state_text(), straight) << ahead;
  }
  {
    RetroHost host(CORE, dir);
    ASSERT_TRUE(host.load(seeded));
    // The pad is let go for the 30 frames before each rewind, as it was when they were played.
    constexpr std::uint64_t BACK = 30;
    std::vector<std::vector<std::uint8_t>> ring(BACK + 1);
    for (std::uint64_t k = 1; k <= end; ++k) {
      ASSERT_TRUE(host.serialize(ring[(k - 1) % ring.size()]));
      play_frame(host, k);
      if (k == 1000 || k == 2000 || k == 2600) {
        ASSERT_TRUE(host.unserialize(ring[(k - BACK) % ring.size()])) << k;
        for (std::uint64_t j = k - BACK + 1; j <= k; ++j) play_frame(host, j);
      }
    }
    EXPECT_TRUE(host.picture == straight_picture);
    EXPECT_EQ(host.state_text(), straight);
  }
}

// A state that cannot be trusted is refused, and the run goes on as if it had not been offered.
TEST(RetroCore, RefusesAStateItCannotTrust) {
  const std::string dir = fresh_dir("libretro-refused");
  Shown offered, never;
  {
    RetroHost host(CORE, dir);
    ASSERT_TRUE(host.load(PLAYED));
    host.run(900);
    const std::vector<std::uint8_t> good = host.serialize();
    // The text alone: what another process loads, by replaying it.
    const std::string text(good.begin(), std::find(good.begin(), good.end(), 0));
    auto changed = [&](std::size_t at, std::size_t size, const std::string& to) {
      std::string t = text;
      if (at != std::string::npos) t.replace(at, size, to);
      return std::vector<std::uint8_t>(t.begin(), t.end());
    };
    const std::string version = "# version " COIL_VERSION;
    const std::size_t digest_at = text.find("# trace-sha256 ") + 15;
    // The first key: the first line that starts with its time.
    std::size_t key_at = 0;
    while (key_at < text.size() && !(text[key_at] >= '0' && text[key_at] <= '9'))
      key_at = text.find('\n', key_at) + 1;
    const std::size_t key_size = text.find('\n', key_at) + 1 - key_at;
    struct Case {
      const char* what;
      std::vector<std::uint8_t> state;
    };
    const Case cases[] = {
        {"another version", changed(text.find(version), version.size(), "# version 0.9.9")},
        {"another digest", changed(digest_at, 8, "00000000")},
        {"a key taken out", changed(key_at, key_size, "")},
        {"a frame too far", changed(text.find("# frame "), 8, "# frame 1")},
        {"no frame", changed(text.find("# frame "), 8, "# not-a-frame ")},
        {"not a state", std::vector<std::uint8_t>(100, 'x')},
        {"nothing", {}},
    };
    for (const Case& c : cases) EXPECT_FALSE(host.unserialize(c.state)) << c.what;
    // A snapshot this run did not make is never copied in: with a damaged text, the state is
    // refused all the same.
    std::vector<std::uint8_t> foreign = changed(digest_at, 8, "00000000");
    foreign.push_back(0);
    foreign.insert(foreign.end(), good.begin() + std::ptrdiff_t(text.size() + 1), good.end());
    foreign[text.size() + 1 + 8] ^= 1;  // the snapshot's arena, named after its magic
    EXPECT_FALSE(host.unserialize(foreign));
    host.run(120);
    offered = {host.picture, host.sound};
  }
  {
    RetroHost host(CORE, dir);
    ASSERT_TRUE(host.load(PLAYED));
    host.run(1020);
    never = {host.picture, host.sound};
  }
  EXPECT_TRUE(offered.picture == never.picture);
  EXPECT_TRUE(offered.sound == never.sound);
}

// A save given as content replays to its end, where its digest is checked: a save that does
// not replay to its game ends the run; a speed key from the pad reaches the game only while
// the option lets it.
TEST(RetroCore, LoadsASaveAsContentAndKeepsToItsOptions) {
  const std::string dir = fresh_dir("libretro-content");
  ASSERT_EQ(run_program_file(COIL_GAME_EXE, "--headless --scores none --keys " + PLAYED +
                                                " --stop-after 20 --save " + dir + "/at20.save"),
            0);
  // Up to its end the save is the played game; past it, the player's.
  std::vector<std::uint32_t> played_at_19s;
  {
    RetroHost host(CORE, dir);
    ASSERT_TRUE(host.load(PLAYED));
    host.run(1140);
    played_at_19s = host.picture;
  }
  {
    RetroHost host(CORE, dir);
    ASSERT_TRUE(host.load(dir + "/at20.save"));
    host.run(1140);
    EXPECT_TRUE(host.picture == played_at_19s);
    host.run(360);
    EXPECT_FALSE(host.shutdown_asked);
  }
  std::string wrong = read_text_file(dir + "/at20.save");
  wrong.replace(wrong.find("# trace-sha256 ") + 15, 4, "0000");
  write_text_file(dir + "/wrong.save", wrong);
  {
    RetroHost host(CORE, dir);
    ASSERT_TRUE(host.load(dir + "/wrong.save"));
    host.run(1500);
    EXPECT_TRUE(host.shutdown_asked);
  }
  {
    RetroHost host(CORE, dir);
    EXPECT_FALSE(host.load(dir + "/missing.keys"));
  }
  for (const char* speed_keys : {"enabled", "disabled"}) {
    RetroHost host(CORE, dir);
    host.variables["coilrunner_speed_keys"] = speed_keys;
    ASSERT_TRUE(host.load());
    host.run(10);
    host.pad = 1u << RETRO_DEVICE_ID_JOYPAD_L;
    host.run(10);
    const std::vector<std::uint8_t> state = host.serialize();
    const bool slower = std::string(state.begin(), state.end()).find(" -\n") != std::string::npos;
    EXPECT_EQ(slower, std::string(speed_keys) == "enabled") << speed_keys;
  }
}

// The played game, left to the player where its recording ends, is over a while later: its
// entry, with the initials typed on the keyboard, is kept in the front end's save folder in the
// native file's format.
TEST(RetroCore, KeepsTheHighScoresInTheSaveFolder) {
  const std::string dir = fresh_dir("libretro-scores");
  const std::string table = dir + "/coilrunner-high-scores";
  RetroHost host(CORE, dir);
  ASSERT_TRUE(host.load(PLAYED));
  host.run(first_frame_from(*played_script().end_ns));
  EXPECT_FALSE(std::filesystem::exists(table));  // nothing is kept while the recording replays
  for (int i = 0; i < 60 * 600 && !std::filesystem::exists(table); ++i) {
    if (i % 20 == 0) host.type(RETROK_UNKNOWN, U'\u00e9');
    host.run();
  }
  ASSERT_TRUE(std::filesystem::exists(table));
  HighScores scores;
  std::string error;
  ASSERT_TRUE(parse_high_scores(read_text_file(table), scores, error)) << error;
  EXPECT_NE(read_text_file(table).find("\"\\x82\\x82\\x82\""), std::string::npos)
      << read_text_file(table);
}

// retro_reset starts the run again from its content: the same frames and the same sound again.
TEST(RetroCore, ResetStartsTheContentAgain) {
  constexpr std::uint64_t FRAMES = 700;
  RetroHost host(CORE, fresh_dir("libretro-reset"));
  ASSERT_TRUE(host.load(PLAYED));
  host.run(FRAMES);
  const std::vector<std::uint32_t> first = host.picture;
  const std::vector<std::int16_t> heard = host.sound;
  host.run(50);
  host.reset();
  host.sound.clear();
  host.run(FRAMES);
  EXPECT_TRUE(host.picture == first);
  EXPECT_TRUE(host.sound == heard);
}

// The pad's buttons type on a press, once; the keyboard types every key of the game.
TEST(RetroInput, PadAndKeyboardTypeTheGamesKeys) {
  const auto bit = [](unsigned id) { return std::uint16_t(1u << id); };
  EXPECT_EQ(pad_presses(0, bit(RETRO_DEVICE_ID_JOYPAD_UP)), std::vector<int>{int(SpecialKey::up)});
  EXPECT_EQ(pad_presses(bit(RETRO_DEVICE_ID_JOYPAD_UP), bit(RETRO_DEVICE_ID_JOYPAD_UP)),
            std::vector<int>{});
  EXPECT_EQ(pad_presses(bit(RETRO_DEVICE_ID_JOYPAD_A),
                        bit(RETRO_DEVICE_ID_JOYPAD_A) | bit(RETRO_DEVICE_ID_JOYPAD_START)),
            std::vector<int>{27});
  struct Case {
    unsigned keycode;
    std::uint32_t character;
    int key;
  };
  const Case cases[] = {
      {RETROK_a, 'a', 'a'},
      {RETROK_LEFT, 0, int(SpecialKey::left)},
      {RETROK_ESCAPE, 27, 27},
      {RETROK_RETURN, 13, 13},
      {RETROK_KP_ENTER, 0, 13},
      {RETROK_BACKSPACE, 8, 8},
      {RETROK_KP_PLUS, '+', '+'},
      {RETROK_UNKNOWN, U'\u00e9', 0x82},  // an initial beyond ASCII, in the code page
      {RETROK_UNKNOWN, U'\u4e00', int(SpecialKey::none)},
      {RETROK_LSHIFT, 0, int(SpecialKey::none)},
  };
  for (const Case& c : cases) EXPECT_EQ(keyboard_key(c.keycode, c.character), c.key) << c.keycode;
}
