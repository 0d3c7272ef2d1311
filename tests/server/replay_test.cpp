// SPDX-License-Identifier: MIT
// The server's replay of a recording: a finished game gives what the game itself reaches (its
// score, and its very trace), and every way a recording is no finished game is refused.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/pc/key_script.h"
#include "core/pc/sha256.h"
#include "server/replay.h"
#include "tests/server/server_support.h"
#include "tests/support/test_support.h"

namespace {

// What `game --headless` reaches on the same recording, stopped at `stop_ns`: the last trace
// line's score and the trace's SHA-256.
struct GameRun {
  long long score = -1;
  std::string trace_sha256;
};
GameRun play_in_game(const std::string& keys, std::uint64_t stop_ns) {
  const std::string script = temp_path("scores-replay.keys"),
                    trace = temp_path("scores-replay.trace");
  write_text_file(script, keys);
  std::string err;
  const int status = run_program_file(COIL_GAME_EXE,
                                      "--headless --keys " + script + " --trace " + trace +
                                          " --stop-after " + format_seconds(stop_ns),
                                      &err);
  EXPECT_EQ(status, 0) << err;
  const std::string text = read_text_file(trace);
  GameRun r;
  Sha256 sha;
  sha.add(text);
  r.trace_sha256 = sha.hex();
  const auto last = text.rfind("\"score\":");
  if (last != std::string::npos) r.score = std::atoll(text.c_str() + last + 8);
  std::remove(script.c_str());
  std::remove(trace.c_str());
  return r;
}

std::optional<FinishedGame> verify(const std::string& keys, std::string& why,
                                   ReplayLimits limits = {}) {
  return verify_recording(keys, test_font(), limits, why);
}

// Finished games, the golden played game among them, and the same with one key or the seed
// changed: each gives exactly the score the game reaches at its game over, and the trace of
// the replay is the game's own trace to the table's end.
TEST(ScoresReplay, FinishedGamesScoreAsTheGameDoes) {
  const std::string played = finished_played_game();
  std::string changed_key = played;
  changed_key.replace(changed_key.find(" l\n", changed_key.find("9.398007001")), 3, " k\n");
  std::string changed_seed = played;
  changed_seed.replace(changed_seed.find("# seed 1\n"), 9, "# seed 2\n");
  for (const std::string& keys :
       {played, with_initials(played, "ABC"), changed_key, changed_seed}) {
    std::string why;
    auto game = verify(keys, why);
    ASSERT_TRUE(game) << why;
    const GameRun at_over = play_in_game(keys, game->over_ns);
    EXPECT_EQ(game->score, at_over.score);
    EXPECT_EQ(game->trace_sha256, play_in_game(keys, game->length_ns + 1).trace_sha256);
  }
  std::string why;
  auto golden = verify(played, why);
  ASSERT_TRUE(golden) << why;
  EXPECT_EQ(golden->score, 237400);
  EXPECT_EQ(golden->level, 21);
  EXPECT_EQ(golden->initials, "");
  auto typed = verify(with_initials(played, "ABC"), why);
  ASSERT_TRUE(typed) << why;
  EXPECT_EQ(typed->initials, "ABC");
  // The initials are no part of the trace: the play is the same.
  EXPECT_EQ(typed->trace_sha256, golden->trace_sha256);
  auto seeded = verify(changed_seed, why);
  ASSERT_TRUE(seeded) << why;
  EXPECT_NE(seeded->trace_sha256, golden->trace_sha256);
}

// What `game --record` writes names the program's version and is verified as it stands.
TEST(ScoresReplay, TheGamesOwnRecordingIsVerified) {
  const std::string played = with_initials(finished_played_game(), "XY");
  const std::string script = temp_path("scores-record.keys"), out = temp_path("scores-record.out");
  write_text_file(script, played);
  std::string err;
  ASSERT_EQ(
      run_program_file(COIL_GAME_EXE,
                       "--headless --keys " + script + " --stop-after 400 --record " + out, &err),
      0)
      << err;
  const std::string recorded = read_text_file(out);
  EXPECT_NE(recorded.find("\n# version " + verified_version() + "\n"), std::string::npos)
      << recorded.substr(0, 200);
  std::string why;
  auto game = verify(recorded, why);
  ASSERT_TRUE(game) << why;
  auto original = verify(played, why);
  ASSERT_TRUE(original) << why;
  EXPECT_EQ(game->score, original->score);
  EXPECT_EQ(game->initials, "XY");
  EXPECT_EQ(game->trace_sha256, original->trace_sha256);
  std::remove(script.c_str());
  std::remove(out.c_str());
}

TEST(ScoresReplay, KeysAfterTheFirstGameAreIgnored) {
  const std::string played = finished_played_game();
  std::string why;
  auto game = verify(played, why);
  ASSERT_TRUE(game) << why;
  std::string more = played.substr(0, played.find("# end"));
  for (int s = 0; s < 20; ++s)
    more += format_seconds(game->length_ns + s * 1'000'000'000ULL) + " l\n";
  auto again = verify(more + "# end 3000.000000000\n", why);
  ASSERT_TRUE(again) << why;
  EXPECT_EQ(again->trace_sha256, game->trace_sha256);
}

// `recording` with `key` pressed at `t_ns`, among its other keys.
std::string with_key(const std::string& recording, std::uint64_t t_ns, char key) {
  std::string out;
  bool put = false;
  std::size_t at = 0;
  while (at < recording.size()) {
    const std::size_t eol = recording.find('\n', at) + 1;
    const std::string line = recording.substr(at, eol - at);
    const bool later = line[0] != '#' && std::stod(line) * 1e9 > double(t_ns);
    if (!put && (later || line.rfind("# end", 0) == 0)) {
      out += format_seconds(t_ns) + " " + key + "\n";
      put = true;
    }
    out += line;
    at = eol;
  }
  return out;
}

// A later game of a run: the games before it are played as they were, with their initials,
// tables and the demonstrations after them, and it gives exactly the score and the trace the
// game itself reaches at its end.
TEST(ScoresReplay, ALaterGameScoresAsTheGameDoes) {
  const std::string run = three_games();
  std::string why;
  auto first = verify(run, why);
  ASSERT_TRUE(first) << why;
  EXPECT_EQ(first->score, 237400);
  EXPECT_EQ(first->initials, "ABC");
  auto named_first = verify(naming_game(run, 1), why);
  ASSERT_TRUE(named_first) << why;
  EXPECT_EQ(named_first->trace_sha256, first->trace_sha256);
  std::uint64_t before = first->length_ns;
  for (int n : {2, 3}) {
    const std::string keys = naming_game(run, n);
    auto game = verify(keys, why);
    ASSERT_TRUE(game) << n << ": " << why;
    EXPECT_EQ(game->game, n);
    EXPECT_GT(game->over_ns, before);
    EXPECT_TRUE(game->entered_table);
    EXPECT_GT(game->score, 0);
    EXPECT_EQ(game->initials, n == 2 ? "XY" : "Z");
    EXPECT_EQ(game->score, play_in_game(keys, game->over_ns).score) << n;
    EXPECT_EQ(game->trace_sha256, play_in_game(keys, game->length_ns + 1).trace_sha256) << n;
    before = game->length_ns;
  }

  // A game left with "n" is one of the run's games: the next one is game 2.
  const std::string left = with_key(finished_played_game(), 15'000'000'000ULL, 'n');
  EXPECT_FALSE(verify(left, why));
  EXPECT_NE(why.find("the game was left with 'n' at 15"), std::string::npos) << why;
  // Its keys run on into the next game, which types some of them as its initials.
  const std::string after_n = naming_game(left, 2);
  auto next = verify(after_n, why);
  ASSERT_TRUE(next) << why;
  EXPECT_EQ(next->score, play_in_game(after_n, next->over_ns).score);
}

// A later game stands on the games before it: one key changed in the first game gives the
// second game that the changed run plays.
TEST(ScoresReplay, AKeyChangedInAnEarlierGameChangesALaterOne) {
  const std::string second = naming_game(three_games(), 2);
  std::string changed = second;
  changed.replace(changed.find(" l\n", changed.find("9.398007001")), 3, " k\n");
  std::string why;
  auto original = verify(second, why);
  ASSERT_TRUE(original) << why;
  auto game = verify(changed, why);
  ASSERT_TRUE(game) << why;
  EXPECT_NE(game->trace_sha256, original->trace_sha256);
  EXPECT_EQ(game->score, play_in_game(changed, game->over_ns).score);
}

TEST(ScoresReplay, LaterGamesThatAreNoFinishedGameAreRefused) {
  const std::string run = three_games();
  std::string why;
  auto second = verify(naming_game(run, 2), why);
  ASSERT_TRUE(second) << why;
  const std::string body = run.substr(0, run.find("# end"));
  struct Case {
    const char* name;
    std::string keys;
    std::string refusal;  // a part of the reason given
  } cases[] = {
      {"a game the run never reaches", naming_game(run, 9), "names game 9, but its run starts"},
      {"game 0", naming_game(run, 0), "names game 0; a run's games count from 1"},
      {"a number too large",
       [&] {
         std::string s = naming_game(run, 1);
         s.replace(s.find("# game 1\n"), 9, "# game 12345678901\n");
         return s;
       }(),
       "names game 12345678901;"},
      {"left with n", naming_game(with_key(run, second->over_ns - 1'500'000'000, 'n'), 2),
       "game 2 was left with 'n' at"},
      {"ends before its table",
       naming_game(body + "# end " + format_seconds(second->over_ns) + "\n", 2),
       "before its game does"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(verify(c.keys, why)) << c.name;
    EXPECT_NE(why.find(c.refusal), std::string::npos) << c.name << ": " << why;
  }
  // Another form of the comment is a comment like any other.
  std::string other = naming_game(run, 2);
  other.insert(other.find("# game 2"), "# game two\n# game 3 of 4\n");
  auto game = verify(other, why);
  ASSERT_TRUE(game) << why;
  EXPECT_EQ(game->trace_sha256, second->trace_sha256);
}

TEST(ScoresReplay, RecordingsThatAreNoFinishedGameAreRefused) {
  const std::string played = finished_played_game();
  {
    std::string why;
    EXPECT_TRUE(verify(played + "# caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x8d\n", why)) << why;
  }
  const std::string body = played.substr(0, played.find("# end"));
  const std::string version_line = "# version " + verified_version() + "\n";
  auto without = [&](const std::string& s, const std::string& what) {
    std::string out = s;
    out.erase(out.find(what), what.size());
    return out;
  };
  // Esc holds the table until another key comes, and none does.
  const std::string paused = with_initials(played, "ABC\x1b");
  struct Case {
    const char* name;
    std::string keys;
    std::string refusal;  // a part of the reason given
  } cases[] = {
      {"no version", without(played, version_line), "names no program version"},
      {"another version",
       [&] {
         std::string s = played;
         s.replace(s.find(version_line), version_line.size(), "# version 0.0.1\n");
         return s;
       }(),
       "made by version 0.0.1; this server verifies version " + verified_version()},
      {"no seed", without(played, "# seed 1\n"), "names no seed"},
      {"broken line", body + "300.5 !!bad key\n", "no key script: line"},
      {"time going backwards", body + "100.000000000 l\n", "time goes backwards"},
      {"ends before its game", with_version(read_text_file(COIL_TEST_DATA "/golden/played.keys")),
       "before its game does"},
      {"paused for ever", paused, "never ends"},
      {"control byte in the initials",
       with_initials(played,
                     "A\x01"
                     "B"),
       "no printable"},
      {"initials beyond ASCII", with_initials(played, "A\xc3\xa9"), "no printable"},
      {"invalid UTF-8", played + "# \xff\xfe\n", "not UTF-8"},
      {"a surrogate in UTF-8", played + "# \xed\xa0\x80\n", "not UTF-8"},
      {"cut UTF-8 at the end", played + "# \xe2\x82", "not UTF-8"},
      {"a zero byte", played + std::string("#\0\n", 3), "not UTF-8"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(verify(c.keys, why)) << c.name;
    EXPECT_NE(why.find(c.refusal), std::string::npos) << c.name << ": " << why;
  }
  // The bounds: the text's size, the emulated time of the game, the server's own time.
  ReplayLimits small;
  small.max_bytes = 1000;
  std::string why;
  EXPECT_FALSE(verify(played, why, small));
  EXPECT_NE(why.find("larger than 1000 bytes"), std::string::npos) << why;
  ReplayLimits brief;
  brief.max_emulated_ns = 100'000'000'000;
  EXPECT_FALSE(verify(played, why, brief));
  EXPECT_NE(why.find("does not end within 100.000000000 s"), std::string::npos) << why;
  ReplayLimits hurried;
  hurried.max_host = std::chrono::milliseconds(0);
  EXPECT_FALSE(verify(played, why, hurried));
  EXPECT_NE(why.find("longer than 0 ms"), std::string::npos) << why;
}

}  // namespace
