// SPDX-License-Identifier: MIT
// Saving, loading and taking back time without a window: what a front end with its own loop
// gets from the run, on a headless machine with a folder for the saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/pc/trace_writer.h"
#include "run/going_back.h"
#include "support/test_support.h"

namespace {

constexpr std::uint64_t S = 1'000'000'000;

// A run at `now_ns` that has had a key at each second, with what it told the player.
struct PlayerRun {
  explicit PlayerRun(const std::string& name, std::uint64_t now_ns = 12 * S)
      : m(keys()), dir(temp_path(name)) {
    std::filesystem::remove_all(dir);
    back.seed = 77;
    back.start_comments = {"high 1000 3 \"ABC\""};
    back.set_player(
        dir,
        [this](const std::string& line, const std::string& message) {
          lines.push_back(line);
          messages.push_back(message);
        },
        [this] { return rewritable; });
    for (std::uint64_t t = 0; t < now_ns; t += S / 10) {
      m.charge(S / 10);
      while (m.key_waiting()) m.read_key();
      trace.write_line("at " + std::to_string(m.now_ns()));
    }
  }
  static std::vector<ScriptedKey> keys() {
    std::vector<ScriptedKey> k;
    for (std::uint64_t t = 1; t <= 30; ++t) k.push_back({t * S, 'a'});
    return k;
  }
  // What the key did: the GoBack it threw, if any.
  template <class Key>
  std::optional<GoBack> press(Key key) {
    try {
      key();
    } catch (const GoBack& to) {
      return to;
    }
    return std::nullopt;
  }

  TestMachine m;
  std::string dir;
  GoingBack back;  // before the trace, which writes into its digest to the end
  TraceWriter trace;
  bool rewritable = true;
  std::vector<std::string> lines, messages;
};

TEST(GoingBackKeys, RewindTakesBackFiveSecondsOfTheRunsOwnKeys) {
  struct Case {
    std::uint64_t now_ns;
    std::uint64_t keys;  // kept: a key each second up to the moment
    const char* message;
  };
  for (Case c : {Case{12 * S, 7, "Back to 7 s"}, Case{3 * S, 0, "Back to 0 s"}}) {
    PlayerRun run("rewind", c.now_ns);
    const std::uint64_t now = run.m.now_ns();
    auto to = run.press([&] { run.back.rewind(run.m); });
    ASSERT_TRUE(to) << c.now_ns;
    EXPECT_EQ(to->live_ns, now > 5 * S ? now - 5 * S : 0);
    EXPECT_EQ(to->message, c.message);
    EXPECT_TRUE(to->same_run);
    EXPECT_EQ(to->seed, 77);
    EXPECT_EQ(to->comments, run.back.start_comments);
    EXPECT_EQ(to->keys.size(), c.keys);
  }
}

// F5 and F9 of the same run: the save is of this very run, so the trace written up to it is
// kept; the restart starts the machine towards its end from its seed.
TEST(GoingBackKeys, ASaveMadeNowLoadsAsThisVeryRun) {
  PlayerRun run("save_load");
  run.back.attach_digest(run.trace, true);
  run.back.save_now(run.m);
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0].rfind("Saved ", 0), 0u) << run.messages[0];
  EXPECT_EQ(run.lines[0].rfind("saved the game as " + run.dir + "/", 0), 0u) << run.lines[0];

  const std::uint64_t saved_at = run.m.now_ns();
  auto to = run.press([&] { run.back.load_newest(run.m); });
  ASSERT_TRUE(to);
  EXPECT_TRUE(to->same_run);
  EXPECT_EQ(to->live_ns, saved_at);
  EXPECT_EQ(to->keys, run.m.key_log());
  EXPECT_EQ(to->comments, run.back.start_comments);
  ASSERT_TRUE(to->save && to->before);
  EXPECT_EQ(to->before->live_ns, saved_at);  // where a save that does not match goes back to
  EXPECT_EQ(to->message, "Loaded " + run.messages[0].substr(6));

  run.back.restart(run.m, *to, &run.trace);
  EXPECT_EQ(run.m.now_ns(), 0u);
  EXPECT_EQ(run.m.live_ns(), saved_at);
  EXPECT_TRUE(run.m.replaying());
  EXPECT_EQ(run.back.seed, 77);
  EXPECT_TRUE(run.back.start_comments.empty());  // the program adds them again
  EXPECT_EQ(run.messages.back(), to->message);
}

// A save of another run (another seed) is loaded as a run of its own.
TEST(GoingBackKeys, ASaveOfAnotherRunIsNotThisRun) {
  PlayerRun run("other_save");
  run.back.attach_digest(run.trace, true);
  run.back.save_now(run.m);
  run.back.seed = 78;
  auto to = run.press([&] { run.back.load_newest(run.m); });
  ASSERT_TRUE(to);
  EXPECT_FALSE(to->same_run);
  EXPECT_EQ(to->seed, 77);
}

// What cannot go back says why and goes on: nothing is thrown.
TEST(GoingBackKeys, WhatCannotGoBackSaysWhyAndPlayGoesOn) {
  struct Case {
    const char* what;
    bool digest, rewritable;
    const char* save_text;  // in the saves folder, if any
    bool rewind;            // F8 rather than F9
    const char* message;
    const char* line_starts;
  };
  const Case cases[] = {
      {"no trace to check against", false, true, nullptr, false,
       "Saves are the game's: start one first", ""},
      // The game's saves are told of first, a stream only where going back could be.
      {"no trace, and a stream", false, false, nullptr, false,
       "Saves are the game's: start one first", ""},
      {"an output to a stream", true, false, nullptr, false,
       "Cannot go back while writing a stream", "cannot go back: an output goes to"},
      {"rewinding onto a stream", false, false, nullptr, true,
       "Cannot go back while writing a stream", "cannot go back: an output goes to"},
      {"no save yet", true, true, nullptr, false, "No save to load", ""},
      {"a save that is only a recording", true, true, "# seed 1\n1.0 a\n", false,
       "Not loaded: see the terminal", "cannot load "},
  };
  for (const Case& c : cases) {
    PlayerRun run("cannot");
    if (c.digest) run.back.attach_digest(run.trace, true);
    run.rewritable = c.rewritable;
    if (c.save_text) {
      std::filesystem::create_directories(run.dir);
      write_text_file(run.dir + "/20240101-120000.save", c.save_text);
    }
    auto to = run.press([&] {
      if (c.rewind)
        run.back.rewind(run.m);
      else
        run.back.load_newest(run.m);
    });
    EXPECT_FALSE(to) << c.what;
    ASSERT_EQ(run.messages.size(), 1u) << c.what;
    EXPECT_EQ(run.messages[0], c.message) << c.what;
    EXPECT_EQ(run.lines[0].rfind(c.line_starts, 0), 0u) << c.what << ": " << run.lines[0];
  }
}

TEST(GoingBackKeys, ASaveThatCannotBeWrittenSaysWhy) {
  PlayerRun run("unsaved");
  run.back.attach_digest(run.trace, true);
  write_text_file(run.dir, "a file where the folder would be");
  run.back.save_now(run.m);
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0], "Not saved: see the terminal");
  EXPECT_EQ(run.lines[0].rfind("cannot save the game: " + run.dir + ": ", 0), 0u) << run.lines[0];
  std::filesystem::remove(run.dir);
}

}  // namespace
