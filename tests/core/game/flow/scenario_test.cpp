// SPDX-License-Identifier: MIT
// Whole games run headless with the built program, read through the trace and the screen.
#include <gtest/gtest.h>

#include <random>

#include "support/json.h"
#include "support/test_support.h"

namespace {

const std::string GAME = COIL_GAME_EXE;

struct GameRecord {
  std::vector<Json> ticks;
  std::vector<std::uint8_t> screen;
};

GameRecord play(const std::string& name, const std::string& keys, double stop_after, int seed = 1) {
  std::string k = temp_path(name + ".keys"), t = temp_path(name + ".jsonl"),
              d = temp_path(name + ".bin");
  write_text_file(k, keys);
  std::string err;
  int status = run_program_file(GAME,
                                "--headless --seed " + std::to_string(seed) + " --stop-after " +
                                    std::to_string(stop_after) + " --keys " + k + " --trace " + t +
                                    " --dump-screen " + d,
                                &err);
  EXPECT_EQ(status, 0) << err;
  return {read_json_lines(t), read_file(d)};
}

// The rules that hold on every tick of every game and demonstration.
void check_invariants(const std::vector<Json>& ticks) {
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const Json& j = ticks[i];
    int alive = 0;
    for (int e = 3; e <= 5; ++e) alive += j["serpents"][std::size_t(e)]["alive"].as_int() != 0;
    ASSERT_EQ(j["live_enemy_count"].as_int(), alive) << "tick " << j["tick"].as_int();
    ASSERT_GE(j["maze_number"].as_int(), 0);
    ASSERT_LE(j["maze_number"].as_int(), 19);
    ASSERT_GE(j["level_number"].as_int(), 0);
    ASSERT_GE(j["score"].as_int(), 0);
    for (int s = 0; s < 7; ++s) {
      ASSERT_GE(j["serpents"][std::size_t(s)]["length"].as_int(), 0);
      ASSERT_LE(j["serpents"][std::size_t(s)]["length"].as_int(), 7);
    }
    if (j["serpents_left"].as_int() < 1) {
      // Only the tick of game over; the next tick belongs to a new game or demonstration.
      ASSERT_EQ(j["serpents_left"].as_int(), 0) << "tick " << j["tick"].as_int();
      if (i + 1 < ticks.size()) {
        ASSERT_EQ(ticks[i + 1]["serpents_left"].as_int(), 3);
      }
    }
  }
}

TEST(Scenario, AGameWithoutKeysIsFollowedByTheDemonstrations) {
  GameRecord r = play("nokeys", "", 900);
  ASSERT_GT(r.ticks.size(), 1000u);
  check_invariants(r.ticks);
  const Json& first = r.ticks.front();
  EXPECT_EQ(first["attract_mode"].as_int(), 0);
  EXPECT_EQ(first["level_number"].as_int(), 0);
  EXPECT_EQ(first["maze_number"].as_int(), 0);
  // The game runs to its end, then demonstrations follow on the next mazes in turn.
  std::vector<int> demo_mazes;
  int games_over = 0;
  for (std::size_t i = 1; i < r.ticks.size(); ++i) {
    const Json& a = r.ticks[i - 1];
    const Json& b = r.ticks[i];
    if (a["serpents_left"].as_int() == 0) ++games_over;
    if (b["attract_mode"].as_int() == 1 &&
        (a["attract_mode"].as_int() == 0 || a["serpents_left"].as_int() == 0))
      demo_mazes.push_back(int(b["maze_number"].as_int()));
    if (games_over == 0) {
      EXPECT_EQ(b["attract_mode"].as_int(), 0);
    }
  }
  EXPECT_GE(games_over, 3);
  // Eggs are laid and one hatches into an enemy; the frog comes in, hops and goes out.
  int laid = 0, hatched = 0, frog_in = 0, frog_out = 0, hops = 0;
  for (std::size_t i = 1; i < r.ticks.size(); ++i) {
    const Json& a = r.ticks[i - 1];
    const Json& b = r.ticks[i];
    for (std::size_t e = 0; e < 7; ++e)
      laid += b["eggs"][e]["present"].as_int() && !a["eggs"][e]["present"].as_int();
    hatched += a["serpents_left"].as_int() == b["serpents_left"].as_int() &&
               b["live_enemy_count"].as_int() > a["live_enemy_count"].as_int() &&
               b["enemy_clock"].as_int() > 0;
    bool was_in = a["frog"]["in_maze"].as_int(), is_in = b["frog"]["in_maze"].as_int();
    frog_in += is_in && !was_in;
    frog_out += was_in && !is_in;
    hops += was_in && is_in &&
            (a["frog"]["col"].as_int() != b["frog"]["col"].as_int() ||
             a["frog"]["row"].as_int() != b["frog"]["row"].as_int());
  }
  EXPECT_GT(laid, 10);
  EXPECT_GE(hatched, 1);
  EXPECT_GT(frog_in, 5);
  EXPECT_GT(frog_out, 5);
  EXPECT_GT(hops, 5);
  ASSERT_GE(demo_mazes.size(), 3u);
  for (std::size_t i = 0; i < demo_mazes.size(); ++i) EXPECT_EQ(demo_mazes[i], int(i + 1) % 5);
}

// The first tick at or after emulated time t.
const Json& at(const GameRecord& r, double t) {
  for (const Json& j : r.ticks)
    if (j["t"].num >= t) return j;
  return r.ticks.back();
}

TEST(Scenario, KeysSteerPauseAndSetTheGame) {
  // After the walk-in (the first tick comes at about 8.6 s): turn left, toggle the sound, the
  // colours, slower twice, faster once, a pause of ten seconds.
  GameRecord r = play("keys", "12 k\n14 s\n15 p\n16 -\n16.5 -\n17 +\n20 esc\n30 a\n", 40);
  check_invariants(r.ticks);
  bool turned_left = false;
  for (const Json& j : r.ticks)
    if (j["t"].num > 12 && j["t"].num < 20) turned_left |= j["serpents"][0]["dir"].str == "k";
  EXPECT_TRUE(turned_left);
  EXPECT_EQ(at(r, 13)["sound_on"].as_int(), 1);
  EXPECT_EQ(at(r, 14.2)["sound_on"].as_int(), 0);
  EXPECT_NE(at(r, 14.2)["colour_set_flag"].as_int(), at(r, 15.2)["colour_set_flag"].as_int());
  EXPECT_EQ(at(r, 16.2)["delay_adjust"].as_int(), 500);
  EXPECT_EQ(at(r, 16.7)["delay_adjust"].as_int(), 1000);
  EXPECT_EQ(at(r, 17.2)["delay_adjust"].as_int(), 500);
  // ESC holds the game: no tick ends between the pause and the key that ends it.
  for (const Json& j : r.ticks) EXPECT_FALSE(j["t"].num > 20.1 && j["t"].num < 30) << j["t"].num;
  EXPECT_GE(at(r, 30)["move_count"].as_int(), at(r, 20)["move_count"].as_int());
}

TEST(Scenario, NRestartsAtOnceWithoutAskingForInitials) {
  GameRecord r = play("restart", "20 n\n", 40);
  check_invariants(r.ticks);
  const Json& before = at(r, 19.9);
  EXPECT_GT(before["move_count"].as_int(), 100);
  // The next game starts with a fresh walk-in and no high-score entry in between.
  const Json* restarted = nullptr;
  for (std::size_t i = 1; i < r.ticks.size(); ++i)
    if (r.ticks[i]["t"].num > 20 &&
        r.ticks[i]["move_count"].as_int() < r.ticks[i - 1]["move_count"].as_int()) {
      restarted = &r.ticks[i];
      break;
    }
  ASSERT_NE(restarted, nullptr);
  EXPECT_LT((*restarted)["t"].num, 30.0) << "a high-score entry would take half a minute";
  EXPECT_EQ((*restarted)["attract_mode"].as_int(), 0);
  EXPECT_EQ((*restarted)["serpents_left"].as_int(), 3);
  EXPECT_EQ((*restarted)["score"].as_int(), 0);
  EXPECT_EQ((*restarted)["level_number"].as_int(), 0);
}

TEST(Scenario, HShowsTheTableAndTheGameGoesOn) {
  GameRecord r = play("table", "15 h\n17 x\n", 18.5);
  check_invariants(r.ticks);
  // The table waits for the key at 17 s; then the game picks up where it was.
  for (const Json& j : r.ticks) EXPECT_FALSE(j["t"].num > 15.1 && j["t"].num < 17) << j["t"].num;
  EXPECT_EQ(r.ticks.back()["attract_mode"].as_int(), 0);
  EXPECT_EQ(screen_text(r.screen, 1, 2, 5), "LEVEL");
}

TEST(Scenario, AGoodScoreAsksForInitialsAndTakesItsPlace) {
  // Seed 1 without keys ends in game over with 500 points at about 38 s; the initials come
  // after the pause of the entry.
  GameRecord r = play("hero", "40 A\n40.5 B\n41 C\n", 45);
  std::size_t over = 0;
  for (std::size_t i = 0; i < r.ticks.size(); ++i)
    if (r.ticks[i]["serpents_left"].as_int() == 0) over = i;
  ASSERT_GT(over, 0u);
  ASSERT_LT(r.ticks[over]["t"].num, 40.0);
  ASSERT_GT(r.ticks[over]["score"].as_int(), 0);
  char score[16];
  std::snprintf(score, sizeof score, "%07ld", r.ticks[over]["score"].as_int());
  // The table is on the screen with the new entry at the top and eleven empty ones below.
  EXPECT_EQ(screen_text(r.screen, 6, 11, 3), "ABC");
  EXPECT_EQ(screen_text(r.screen, 6, 17, 7), score);
  EXPECT_EQ(screen_text(r.screen, 6, 27, 2), "01");
  for (int row = 7; row < 18; ++row) {
    EXPECT_EQ(screen_text(r.screen, row, 11, 3), "---");
    EXPECT_EQ(screen_text(r.screen, row, 17, 7), "0000000");
    EXPECT_EQ(screen_text(r.screen, row, 27, 2), "00");
  }
}

TEST(Scenario, TenThousandRandomKeysBreakNothingAndReplayTheSame) {
  std::mt19937 rng(12345);
  std::string keys;
  double t = 9;
  for (int i = 0; i < 10000; ++i) {
    t += std::uniform_real_distribution<double>(0.0, 0.6)(rng);
    char line[32];
    std::snprintf(line, sizeof line, "%.6f #%d\n", t, int(rng() % 256));
    keys += line;
  }
  GameRecord a = play("soak-a", keys, t + 5);
  check_invariants(a.ticks);
  EXPECT_GT(a.ticks.size(), 10000u);
  GameRecord b = play("soak-b", keys, t + 5);
  ASSERT_EQ(a.ticks.size(), b.ticks.size());
  EXPECT_EQ(read_file(temp_path("soak-a.jsonl")), read_file(temp_path("soak-b.jsonl")));
  EXPECT_EQ(a.screen, b.screen);
}

}  // namespace
