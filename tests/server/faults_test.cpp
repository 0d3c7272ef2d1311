// SPDX-License-Identifier: MIT
// The score server's faults, with real coilrunner-scores processes on 127.0.0.1: a process
// killed while it verifies, PostgreSQL restarted under load, a full disk under SQLite. Whatever
// happens, nothing accepted is lost and nothing is stored twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "tests/server/server_process.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Waits up to `limit` for `done`.
template <class Done>
bool within(std::chrono::milliseconds limit, Done done) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Recordings whose verification no worker has finished.
const char* const UNDONE = "SELECT COUNT(*) FROM queue WHERE run_id IS NULL AND refusal IS NULL";

// What a failed submission must look like: a 5xx saying why in JSON.
void expect_clear_failure(const Answer& a) {
  EXPECT_GE(a.status, 500) << a.body;
  EXPECT_LT(a.status, 600) << a.body;
  EXPECT_TRUE(has(a.body, "{\"error\":\"")) << a.status << ": " << a.body;
}

// Each answer a run; distinct recordings, distinct runs; and the table holds those runs alone.
void expect_each_stored_once(const std::vector<Answer>& answers, const std::string& database) {
  std::set<std::int64_t> ids;
  for (const Answer& a : answers) {
    EXPECT_TRUE(a.status == 200 || a.status == 201) << a.status << ": " << a.body;
    ids.insert(a.id);
  }
  EXPECT_EQ(ids.size(), answers.size());
  EXPECT_EQ(query(database, "SELECT COUNT(*) FROM runs"), std::to_string(answers.size()));
  EXPECT_EQ(query(database,
                  "SELECT COUNT(*) FROM (SELECT trace_sha256 FROM runs GROUP BY "
                  "trace_sha256, initials HAVING COUNT(*) > 1) AS twice"),
            "0");
}

class ScoresFault : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    database_ = fresh_database(GetParam(), "faults");
    if (database_.empty())
      GTEST_FAIL() << "no PostgreSQL in the environment: run under pg_virtualenv";
  }
  // A server with a lease of a second, so that a dead one's recordings are soon free.
  std::unique_ptr<ServerProcess> server(const std::string& name,
                                        std::vector<std::string> more = {}) {
    more.insert(more.begin(), {"--lease-seconds", "1"});
    auto s =
        std::make_unique<ServerProcess>(COIL_SCORES_EXE, database_, temp_path(name + ".log"), more);
    EXPECT_NE(s->port(), 0) << s->log();
    return s;
  }
  std::string database_;
};

// A server killed while its workers verify: another one, started on the same database once the
// first is dead, finishes every recording the dead one had queued or held, once its lease is
// over; each is one run, and what the dead one had answered is still there.
TEST_P(ScoresFault, AServerKilledWhileVerifyingLeavesItsQueueToAnother) {
  const std::vector<std::string> games = played_games(24);
  auto victim = server("victim", {"--workers", "4"});
  ASSERT_NE(victim->port(), 0);
  std::vector<Answer> first;
  std::thread clients([&] { first = submit_all(games, {victim->port()}, int(games.size())); });

  // Killed once some runs are in and two workers hold recordings they have not finished. The
  // server is looked at while it is stopped, once what it had already sent the database is
  // done; one store may still land as it dies (SQLite's last commit, published by the next
  // reader), so one of the two is still held after.
  const std::string held =
      "SELECT COUNT(*) FROM queue WHERE run_id IS NULL AND refusal IS NULL "
      "AND taken_by LIKE 'pid" +
      std::to_string(victim->pid()) + "-%'";
  const bool busy = within(20s, [&] {
    victim->stop();
    std::this_thread::sleep_for(50ms);
    const bool now = std::atoi(query(database_, "SELECT COUNT(*) FROM runs").c_str()) >= 4 &&
                     std::atoi(query(database_, held).c_str()) >= 2;
    if (!now) victim->go_on();
    return now;
  });
  victim->kill_now();
  clients.join();
  ASSERT_TRUE(busy) << "the server never held a recording";
  const int stored = std::atoi(query(database_, "SELECT COUNT(*) FROM runs").c_str());
  const int left = std::atoi(query(database_, UNDONE).c_str());
  EXPECT_NE(query(database_, held), "0");  // taken by the dead one: free once its lease is over
  EXPECT_GT(left, 0);

  auto survivor = server("survivor");
  ASSERT_NE(survivor->port(), 0);
  EXPECT_TRUE(within(30s, [&] { return query(database_, UNDONE) == "0"; })) << survivor->log();
  EXPECT_EQ(query(database_, "SELECT COUNT(*) FROM runs"), std::to_string(stored + left));

  // The clients the dead server left without an answer send again, and find their run.
  std::vector<std::string> again;
  for (std::size_t i = 0; i < games.size(); ++i)
    if (first[i].status != 201) again.push_back(games[i]);
  const std::vector<Answer> second = submit_all(again, {survivor->port()}, 8);
  std::vector<Answer> all;
  std::size_t next = 0;
  for (std::size_t i = 0; i < games.size(); ++i)
    all.push_back(first[i].status == 201 ? first[i] : second[next++]);
  expect_each_stored_once(all, database_);
}

// PostgreSQL restarted twice while two servers take submissions: the servers connect again,
// each submission either succeeds or fails with a 5xx that says why and succeeds when sent
// again, and every accepted run is in the table once.
using ScoresFaultPostgreSQL = ScoresFault;
TEST_P(ScoresFaultPostgreSQL, RestartedUnderLoadLosesNothing) {
  // The cluster's own pg_ctl on its data folder, as the folder's owner: pg_ctlcluster would
  // mistake another throw-away cluster of the same name for this one.
  if (!std::getenv("PG_CONFIG")) GTEST_SKIP() << "needs the cluster of pg_virtualenv to restart";
  const std::string data = query(database_, "SHOW data_directory");
  const std::string pg_ctl =
      "\"$(\"$PG_CONFIG\" --bindir)/pg_ctl\" restart -D '" + data + "' -m fast -w -s -l /dev/null";
  const std::string restart =
      geteuid() == 0 ? "runuser -u \"$(stat -c %U '" + data + "')\" -- " + pg_ctl : pg_ctl;
  auto one = server("one"), two = server("two");
  ASSERT_TRUE(one->port() && two->port());

  constexpr int GAMES = 300, CLIENTS = 16;
  std::vector<Answer> last(GAMES);
  std::vector<std::vector<Answer>> failed(GAMES);
  std::atomic<int> next{0}, answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < CLIENTS; ++c)
    clients.emplace_back([&, c] {
      const int port = c % 2 ? two->port() : one->port();
      for (int i; (i = next++) < GAMES;) {
        const std::vector<std::string> game = {unplayed_game(i + 1)};
        for (int attempt = 0; attempt < 50; ++attempt) {
          Answer a = submit_all(game, {port}, 1)[0];
          if (a.status == 200 || a.status == 201) {
            last[std::size_t(i)] = a;
            break;
          }
          failed[std::size_t(i)].push_back(a);
          std::this_thread::sleep_for(100ms);
        }
        ++answered;
      }
    });
  for (int at : {GAMES / 4, GAMES / 2}) {
    within(60s, [&] { return answered >= at; });
    EXPECT_EQ(run_command(restart), 0) << restart;
  }
  for (std::thread& t : clients) t.join();

  int failures = 0;
  for (const auto& tries : failed)
    for (const Answer& a : tries) {
      expect_clear_failure(a);
      ++failures;
    }
  std::cout << failures << " submissions failed and were sent again\n";
  // Seeds that play the same game are one run.
  std::set<std::int64_t> ids;
  for (const Answer& a : last) {
    ASSERT_TRUE(a.status == 200 || a.status == 201) << a.status << ": " << a.body;
    ids.insert(a.id);
  }
  EXPECT_EQ(query(database_, "SELECT COUNT(*) FROM runs"), std::to_string(ids.size()));
  EXPECT_EQ(query(database_, UNDONE), "0");
  for (std::int64_t id : ids)
    EXPECT_EQ(query(database_, "SELECT COUNT(*) FROM runs WHERE id = " + std::to_string(id)), "1");
}

// The disk under a SQLite database fills up: submissions fail with a 5xx that says why and
// corrupt nothing; once there is room again they succeed, and every run accepted before is
// still there.
using ScoresFaultSQLite = ScoresFault;
TEST_P(ScoresFaultSQLite, AFullDiskFailsSubmissionsAndCorruptsNothing) {
  const std::string dir = temp_path("full-disk");
  const SmallTmpfs disk(dir, "1m");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  database_ = "sqlite:" + dir + "/scores.sqlite";
  auto s = server("full-disk");
  ASSERT_NE(s->port(), 0);

  std::vector<std::string> games;
  for (int seed = 1; seed <= 40; ++seed) games.push_back(unplayed_game(seed));
  const std::vector<std::string> before(games.begin(), games.begin() + 4);
  const std::vector<Answer> accepted = submit_all(before, {s->port()}, 1);
  for (const Answer& a : accepted) ASSERT_TRUE(a.status == 201 || a.status == 200) << a.body;

  disk.fill();
  std::vector<std::string> refused;
  const std::vector<std::string> full(games.begin() + 4, games.end());
  // A few refused are enough: each accepted one later grows the write-ahead log by some pages,
  // and a disk of 1 MiB holds the log of only some dozens.
  for (const std::string& game : full) {
    if (refused.size() == 3) break;
    const Answer a = submit_all({game}, {s->port()}, 1)[0];
    if (a.status == 200 || a.status == 201) continue;  // it found room in pages already there
    expect_clear_failure(a);
    refused.push_back(game);
  }
  EXPECT_FALSE(refused.empty());
  EXPECT_TRUE(has(s->log(), "disk is full")) << s->log();

  std::filesystem::remove(dir + "/filler");
  const std::vector<Answer> later = submit_all(refused, {s->port()}, 1);
  for (const Answer& a : later) EXPECT_TRUE(a.status == 201 || a.status == 200) << a.body;
  for (const Answer& a : accepted)
    EXPECT_EQ(query(database_, "SELECT COUNT(*) FROM runs WHERE id = " + std::to_string(a.id)),
              "1");
  s.reset();
  EXPECT_EQ(query(database_, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(query(database_, UNDONE), "0");
}

std::string engine_name(const testing::TestParamInfo<std::string>& p) { return p.param; }
INSTANTIATE_TEST_SUITE_P(Engines, ScoresFault, testing::ValuesIn(score_engines()), engine_name);
INSTANTIATE_TEST_SUITE_P(Engines, ScoresFaultPostgreSQL, testing::ValuesIn(postgresql_engine()),
                         engine_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScoresFaultPostgreSQL);
INSTANTIATE_TEST_SUITE_P(Engines, ScoresFaultSQLite, testing::Values("SQLite"), engine_name);

}  // namespace
