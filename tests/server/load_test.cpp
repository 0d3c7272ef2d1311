// SPDX-License-Identifier: MIT
// The score server under load: two coilrunner-scores processes sharing one database (one
// SQLite file, or one PostgreSQL), 2 000 submissions from 64 clients at once, on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "tests/server/server_process.h"
#include "tests/support/test_support.h"

namespace {

class SoakScoresLoad : public testing::TestWithParam<std::string> {};

// Each submission answered with its run, and every run accepted is in the table exactly once.
// Each is a game played without a key from its own seed; some seeds play the same game, which
// is one entry.
TEST_P(SoakScoresLoad, TwoThousandSubmissionsFromSixtyFourClients) {
#ifdef __SANITIZE_ADDRESS__
  // Under the sanitizers the load only runs ten times slower and checks nothing more: the
  // normal build runs it.
  GTEST_SKIP() << "a load test, run by the normal build";
#endif
  const std::string database = fresh_database(GetParam(), "load");
  ASSERT_FALSE(database.empty()) << "no PostgreSQL in the environment: run under pg_virtualenv";
  ServerProcess one(COIL_SCORES_EXE, database, temp_path("load-one.log")),
      two(COIL_SCORES_EXE, database, temp_path("load-two.log"));
  ASSERT_NE(one.port(), 0) << one.log();
  ASSERT_NE(two.port(), 0) << two.log();

  constexpr int SUBMISSIONS = 2000, CLIENTS = 64;
  std::vector<std::string> games;
  for (int seed = 1; seed <= SUBMISSIONS; ++seed) games.push_back(unplayed_game(seed));
  const std::vector<Answer> answers = submit_all(games, {one.port(), two.port()}, CLIENTS);

  std::set<std::int64_t> accepted;
  for (int i = 0; i < SUBMISSIONS; ++i) {
    EXPECT_TRUE(answers[i].status == 201 || answers[i].status == 200)
        << "seed " << i + 1 << ": " << answers[i].status << " " << answers[i].body;
    if (answers[i].id > 0) accepted.insert(answers[i].id);
  }
  EXPECT_EQ(query(database, "SELECT COUNT(*) FROM runs"), std::to_string(accepted.size()));
  EXPECT_EQ(query(database,
                  "SELECT COUNT(*) FROM (SELECT trace_sha256 FROM runs GROUP BY "
                  "trace_sha256, initials HAVING COUNT(*) > 1) AS twice"),
            "0");
  EXPECT_EQ(query(database, "SELECT COUNT(*) FROM queue"), "0");
}

INSTANTIATE_TEST_SUITE_P(Engines, SoakScoresLoad, testing::ValuesIn(score_engines()),
                         [](const auto& p) { return p.param; });

}  // namespace
