// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "support/test_support.h"

namespace {

constexpr std::uint64_t SECOND = 1'000'000'000;
constexpr std::uint64_t WAIT = 5000 * cost::DELAY_ITERATION;  // one pass of the waits

std::string text_at(const Machine& m, int row, int col, int length) {
  return screen_text(m, row, col, length);
}

// Row i of the table as shown: the initials as far as they print, score and level.
std::string shown_row(const Game& g, int i) {
  auto letters =
      std::strlen(reinterpret_cast<const char*>(g.scores.high_scores[i].hs_initials.data()));
  return text_at(g.m, 6 + i, 11, int(letters)) + "|" + text_at(g.m, 6 + i, 17, 7) + "|" +
         text_at(g.m, 6 + i, 27, 2);
}

std::string initials(const HighScoreEntry& e) {
  return std::string(reinterpret_cast<const char*>(e.hs_initials.data()), 4);
}

// A machine with keys typed at the given times, and a game on it with a fresh table and
// the final score given.
struct Session {
  TestMachine m;
  Game g{m};
  explicit Session(std::vector<ScriptedKey> keys, std::int16_t ten_thousands = 0,
                   std::int16_t units = 0, std::optional<std::uint64_t> stop = std::nullopt)
      : m(std::move(keys), stop) {
    g.state.sound_on = 0;
    init_high_scores(g);
    g.state.score_ten_thousands = ten_thousands;
    g.state.score_units = units;
  }
};

TEST(HighScores, AFreshTableReadsDashesAndZeroes) {
  Session r({});
  for (const HighScoreEntry& e : r.g.scores.high_scores) {
    EXPECT_EQ(initials(e), std::string("---\0", 4));
    EXPECT_EQ(e.hs_units, 0);
    EXPECT_EQ(e.hs_ten_thousands, 0);
    EXPECT_EQ(e.hs_level, 0);
  }
}

TEST(HighScores, AFirstScoreGoesOnTopOfElevenEmptyLines) {
  Session r({{0, 'J'}, {0, 'o'}, {0, 'e'}}, 12, 3456);
  r.g.state.level_number = 4;
  enter_high_score(r.g);
  const HighScoreEntry& top = r.g.scores.high_scores[0];
  EXPECT_EQ(initials(top), std::string("Joe\0", 4));
  EXPECT_EQ(top.hs_ten_thousands, 12);
  EXPECT_EQ(top.hs_units, 3456);
  EXPECT_EQ(top.hs_level, 5);
  EXPECT_EQ(shown_row(r.g, 0), "Joe|0123456|05");
  for (int i = 1; i < HIGH_SCORE_ROWS; ++i) EXPECT_EQ(shown_row(r.g, i), "---|0000000|00") << i;
}

TEST(HighScores, TheNewScoreGoesBelowEveryEqualOrBetterOne) {
  struct Case {
    const char* what;
    std::int16_t ten_thousands, units;
    int place;  // -1: no entry
  };
  // The table holds 120 000 + 5, 110 000 + 5, ... 10 000 + 5 from entry 0 down.
  const Case cases[] = {
      {"equal to the last", 1, 5, -1},
      {"below the last", 1, 4, -1},
      {"nothing", 0, 0, -1},
      {"just above the last", 1, 6, 11},
      {"equal to entry 4", 8, 5, 5},
      {"between 4 and 5", 7, 9999, 5},
      {"above entry 4 by units", 8, 6, 4},
      {"best of all", 13, 0, 0},
  };
  for (const Case& c : cases) {
    Session r({}, c.ten_thousands, c.units);
    auto& table = r.g.scores.high_scores;
    for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
      table[i].hs_ten_thousands = std::int16_t(12 - i);
      table[i].hs_units = 5;
      table[i].hs_level = std::int16_t(i);
      table[i].hs_initials = {std::uint8_t('a' + i), 0, 0, 0};
    }
    const auto before = table;
    enter_high_score(r.g);
    if (c.place < 0) {
      EXPECT_EQ(r.m.now_ns(), 0u) << c.what;  // not even the pause
      for (int i = 0; i < HIGH_SCORE_ROWS; ++i)
        EXPECT_EQ(initials(table[i]), initials(before[i])) << c.what;
      continue;
    }
    for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
      int from = i < c.place ? i : i - 1;  // entries below move down one, the last is lost
      if (i == c.place) {
        EXPECT_EQ(table[i].hs_ten_thousands, c.ten_thousands) << c.what;
        EXPECT_EQ(table[i].hs_units, c.units) << c.what;
        EXPECT_EQ(table[i].hs_level, 1) << c.what;
        EXPECT_EQ(initials(table[i]), std::string(4, '\0')) << c.what;  // nobody typed
      } else {
        EXPECT_EQ(initials(table[i]), initials(before[from])) << c.what << " " << i;
        EXPECT_EQ(table[i].hs_ten_thousands, before[from].hs_ten_thousands) << c.what << " " << i;
        EXPECT_EQ(table[i].hs_level, before[from].hs_level) << c.what << " " << i;
      }
    }
  }
}

TEST(HighScores, TheEntryScreenAsksForInitialsAndTakesThemOverTheDashes) {
  // Stopped in the middle of typing, to look at the screen.
  Session r({{0, 'A'}}, 0, 10, 2 * SECOND);
  EXPECT_THROW(enter_high_score(r.g), RunEnded);
  EXPECT_EQ(text_at(r.m, 6, 7, 25), "You're a Coilrunner HERO!");
  EXPECT_EQ(text_at(r.m, 8, 7, 25), "Please type your initials");
  EXPECT_EQ(text_at(r.m, 10, 17, 3), "A--");
  EXPECT_EQ(r.m.cursor_row, 10);
  EXPECT_EQ(r.m.cursor_col, 18);
}

TEST(HighScores, InitialsAreTakenAsTyped) {
  struct Case {
    std::vector<int> keys;
    std::string stored;  // four bytes
    const char* shown;
  };
  const Case cases[] = {
      {{'Q', 13, 'Z'}, std::string("Q\0\0\0", 4), "Q"},  // Enter ends; the Z is dropped
      {{13}, std::string(4, '\0'), ""},
      {{'a', 'B', '+', 'z'}, std::string("aB+\0", 4), "aB+"},  // three end it: z is dropped
      {{'A', 0, 'B'}, std::string("A\0B\0", 4), "A"},  // a key without a character ends the print
      {{'A', 8, 'B'}, std::string("A\bB\0", 4), "A"},  // no editing
      {{static_cast<int>(SpecialKey::f1), 'x'}, std::string("\0x\0\0", 4), ""},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedKey> keys;
    for (int k : c.keys) keys.push_back({0, k});
    Session r(keys, 0, 100);
    enter_high_score(r.g);
    EXPECT_EQ(initials(r.g.scores.high_scores[0]), c.stored) << c.shown;
    EXPECT_EQ(text_at(r.m, 6, 11, int(std::strlen(c.shown))), c.shown);
    EXPECT_EQ(r.m.keys_left(), 0u);
    EXPECT_EQ(key_waiting(r.m), 0);
  }
}

TEST(HighScores, ThreeInitialsEndTheEntryAtOnceAndTheNextKeyEndsTheTable) {
  Session r({{0, 'A'}, {0, 'B'}, {0, 'C'}, {5 * SECOND, 'x'}, {50 * SECOND, 'y'}}, 0, 100);
  enter_high_score(r.g);
  EXPECT_EQ(initials(r.g.scores.high_scores[0]), std::string("ABC\0", 4));
  EXPECT_GE(r.m.now_ns(), 5 * SECOND);
  EXPECT_LT(r.m.now_ns(), 5 * SECOND + WAIT + WAIT / 10);
  EXPECT_EQ(r.m.keys_left(), 1u);
}

TEST(HighScores, TheEntryGivesUpAfterTwoHundredWaits) {
  Session r({{1000 * SECOND, 'x'}}, 0, 100);
  enter_high_score(r.g);
  // The pause, 200 waits for initials and 200 waits of the table: no key arrived. (Clearing
  // the playfield and printing cost a little on top.)
  std::uint64_t waits = 32000 * cost::DELAY_ITERATION + 400 * WAIT;
  EXPECT_GE(r.m.now_ns(), waits);
  EXPECT_LT(r.m.now_ns(), waits + 2 * WAIT);
  EXPECT_EQ(initials(r.g.scores.high_scores[0]), std::string(4, '\0'));
  EXPECT_EQ(r.m.keys_left(), 1u);
}

TEST(HighScores, TheTableStaysUntilAKeyOtherThanEscOrTheTimeOut) {
  struct Case {
    const char* what;
    std::vector<ScriptedKey> keys;
    std::uint64_t ends_at;  // 0: the time-out
    std::size_t keys_left;
  };
  const Case cases[] = {
      {"a key", {{1 * SECOND, 'x'}, {30 * SECOND, 'y'}}, 1 * SECOND, 1},
      {"esc then a key",
       {{1 * SECOND, 27}, {10 * SECOND, 'x'}, {30 * SECOND, 'y'}},
       10 * SECOND,
       1},
      {"esc twice", {{1 * SECOND, 27}, {2 * SECOND, 27}, {10 * SECOND, 'x'}}, 10 * SECOND, 0},
      {"nothing in time", {{30 * SECOND, 'x'}}, 0, 1},
  };
  for (const Case& c : cases) {
    Session r(c.keys);
    show_high_scores(r.g);
    if (c.ends_at != 0) {
      EXPECT_GE(r.m.now_ns(), c.ends_at) << c.what;
      EXPECT_LT(r.m.now_ns(), c.ends_at + WAIT + WAIT / 10) << c.what;
    } else {
      EXPECT_GE(r.m.now_ns(), 200 * WAIT) << c.what;
      EXPECT_LT(r.m.now_ns(), 201 * WAIT) << c.what;
    }
    EXPECT_EQ(r.m.keys_left(), c.keys_left) << c.what;
    EXPECT_EQ(key_waiting(r.m), 0) << c.what;
  }
}

TEST(HighScores, LaterGamesAddToTheSameTable) {
  // The first game's table times out after about 19 s; B comes while the second one asks.
  Session r({{0, 'A'}, {0, 13}, {25 * SECOND, 'B'}});
  r.g.state.score_units = 500;
  enter_high_score(r.g);
  r.g.state.score_units = 900;
  r.g.state.level_number = 2;
  enter_high_score(r.g);
  EXPECT_EQ(shown_row(r.g, 0), "B|0000900|03");
  EXPECT_EQ(shown_row(r.g, 1), "A|0000500|01");
  EXPECT_EQ(shown_row(r.g, 2), "---|0000000|00");
}

}  // namespace
