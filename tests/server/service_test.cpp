// SPDX-License-Identifier: MIT
// The score server over HTTP on 127.0.0.1, the same tests on SQLite and on PostgreSQL (under
// pg_virtualenv, whose PG* variables name a throw-away cluster).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/pc/sha256.h"
#include "server/score_db.h"
#include "server/service.h"
#include "server/text.h"
#include "tests/server/server_support.h"
#include "tests/support/test_support.h"

namespace {

// 2027-01-03, a Sunday, and a day of the month before.
constexpr std::int64_t NOW = 1799000000;
constexpr std::int64_t LAST_MONTH = NOW - 40 * 86400;

class ScoresServer : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "PostgreSQL") {
      if (!std::getenv("PGPORT") && !std::getenv("PGHOST"))
        FAIL() << "no PostgreSQL in the environment: run under pg_virtualenv";
      url_ = "postgresql://";
      auto sql = open_database(url_);
      for (const char* t : {"runs", "queue", "schema_version"})
        sql->run(std::string("DROP TABLE IF EXISTS ") + t);
    } else {
      const std::string path = temp_path("scores-test.sqlite");
      for (const char* end : {"", "-wal", "-shm"}) std::remove((path + end).c_str());
      url_ = "sqlite:" + path;
    }
    db_ = std::make_unique<ScoreDb>(open_database(url_));
    ASSERT_EQ(db_->migrate(), SCHEMA_VERSION);
    start();
  }
  void TearDown() override { finish(); }

  void start(std::function<void(ServiceConfig&)> adjust = {}) {
    ServiceConfig config;
    config.now = [this] { return now_.load(); };
    config.log = [this](const std::string& line) {
      std::lock_guard lock(log_mutex_);
      log_.push_back(line);
    };
    config.request_time = std::chrono::seconds(2);
    if (adjust) adjust(config);
    service_ = std::make_unique<ServiceOnThread>(*db_, config);
    ASSERT_GT(service_->port(), 0);
  }
  void finish() { service_.reset(); }

  httplib::Client client() { return service_->client(); }
  httplib::Result post(const std::string& body) {
    return client().Post("/api/v1/runs", body, "text/plain");
  }
  std::string scores(const std::string& query = "") {
    auto r = client().Get("/api/v1/scores" + query);
    EXPECT_TRUE(r);
    return r ? r->body : "";
  }
  // The number of runs stored, of any version.
  int stored() {
    auto sql = open_database(url_);
    return std::atoi(sql->run("SELECT COUNT(*) FROM runs")[0][0]->c_str());
  }

  std::string url_;
  std::unique_ptr<ScoreDb> db_;
  std::unique_ptr<ServiceOnThread> service_;
  std::atomic<std::int64_t> now_{NOW};
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_P(ScoresServer, AFinishedGameIsEnteredOnceWithItsScore) {
  const std::string keys = with_initials(finished_played_game(), "ABC");
  auto first = post(keys);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 201) << first->body;
  EXPECT_TRUE(has(first->body,
                  "\"id\":1,\"score\":237400,\"level\":21,\"initials\":\"ABC\","
                  "\"rank\":1"))
      << first->body;
  auto again = post(keys);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(again->body, first->body);
  EXPECT_EQ(stored(), 1);

  auto run = client().Get("/api/v1/runs/1");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->body, first->body);
  auto recording = client().Get("/api/v1/runs/1/keys");
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->body, keys);
  EXPECT_EQ(client().Get("/api/v1/runs/2")->status, 404);
  EXPECT_EQ(client().Get("/api/v1/runs/99999999999999999999")->status, 404);
  // The table lists the same entry, without the count of entries that came with the answer.
  std::string listed = first->body.substr(0, first->body.size() - 1);
  const std::size_t total_at = listed.find(",\"total\":1");
  ASSERT_NE(total_at, std::string::npos) << listed;
  listed.erase(total_at, std::strlen(",\"total\":1"));
  EXPECT_TRUE(has(scores(), "\"scores\":[" + listed + "]")) << scores();
  // One log line a request, written once the answer is sent: counted with the server stopped.
  finish();
  std::lock_guard lock(log_mutex_);
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(),
                          [](const std::string& line) {
                            return has(line, "127.0.0.1 POST /api/v1/runs 20");
                          }),
            2);
}

// Best first, of all time, this month or this week, of one version; the page shows the same
// without scripts, every text escaped.
TEST_P(ScoresServer, TheTableByPeriodAndVersion) {
  const std::string played = finished_played_game();
  std::string other_seed = played;
  other_seed.replace(other_seed.find("# seed 1\n"), 9, "# seed 2\n");
  now_ = LAST_MONTH;
  auto old = post(with_initials(played, "<'\""));
  ASSERT_TRUE(old);
  ASSERT_EQ(old->status, 201) << old->body;
  now_ = NOW;
  auto fresh = post(other_seed);
  ASSERT_TRUE(fresh);
  ASSERT_EQ(fresh->status, 201) << fresh->body;
  EXPECT_TRUE(has(fresh->body, "\"rank\":2,\"total\":2")) << fresh->body;  // below the golden game

  const std::string all = scores();
  EXPECT_LT(all.find("\"id\":1"), all.find("\"id\":2")) << all;
  EXPECT_TRUE(has(all, "\"initials\":\"\\u003c'\\\"\"")) << all;
  for (const char* period : {"?period=month", "?period=week"}) {
    const std::string recent = scores(period);
    EXPECT_FALSE(has(recent, "\"id\":1")) << recent;
    EXPECT_TRUE(has(recent, "\"id\":2,\"score\"")) << recent;
    EXPECT_TRUE(has(recent, "\"rank\":1")) << recent;
  }
  EXPECT_EQ(scores("?version=0.0.1"), "{\"period\":\"all\",\"version\":\"0.0.1\",\"scores\":[]}\n");
  EXPECT_EQ(scores("?version=%27%20OR%201%3D1%20--"),
            "{\"period\":\"all\",\"version\":\"' OR 1=1 --\",\"scores\":[]}\n");
  EXPECT_EQ(client().Get("/api/v1/scores?period=year")->status, 400);

  auto page = client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_TRUE(has(page->body, "<td>&lt;&#39;&quot;</td><td>237400</td>")) << page->body;
  EXPECT_FALSE(has(page->body, "<script"));
  auto other = client().Get("/?version=%3Cb%3E");
  ASSERT_TRUE(other);
  EXPECT_TRUE(has(other->body, "Version &lt;b&gt;")) << other->body;
}

// Each refused with a 4xx and an error that says why, and nothing stored.
TEST_P(ScoresServer, BadInputIsRefusedAndNothingStored) {
  const std::string played = finished_played_game();
  const std::string sql = "';DROP/**/TABLE/**/runs;--";
  std::string other_version = played;
  other_version.replace(other_version.find("# version "), 10, "# version 9" + sql + "\n# x ");
  struct Case {
    const char* name;
    std::string body;
    int status;
    std::string error;
  } cases[] = {
      {"empty", "", 400, "no recording"},
      {"no key script", "hello\n" + sql + "\n", 422, "no key script: line 1"},
      {"another version", other_version, 422, "made by version 9';DROP/**/TABLE/**/runs;--"},
      {"SQL in a comment and the initials", with_initials(played, "';-") + "# " + sql + "\n", 0,
       ""},
      {"control bytes in the initials", with_initials(played, "\x07\x08\x1b"), 422, "no printable"},
      {"too large", std::string(2 << 20, 'x'), 413, ""},
  };
  for (const Case& c : cases) {
    auto r = post(c.body);
    ASSERT_TRUE(r) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(r->status, 201) << c.name << ": " << r->body;  // quotes and SQL are only text
      continue;
    }
    EXPECT_EQ(r->status, c.status) << c.name << ": " << r->body;
    EXPECT_TRUE(has(r->body, "{\"error\":\"")) << c.name << ": " << r->body;
    EXPECT_TRUE(has(r->body, c.error)) << c.name << ": " << r->body;
  }
  EXPECT_EQ(stored(), 1);
  EXPECT_TRUE(has(scores(), "\"initials\":\"';-\""));
}

// An endless body (as /dev/zero gives) is cut off at the limit, and so is one that comes too
// slowly.
TEST_P(ScoresServer, EndlessAndSlowBodiesAreCutOff) {
  auto endless = client().Post(
      "/api/v1/runs",
      [](std::size_t, httplib::DataSink& sink) {
        static const std::string zeros(65536, '\0');
        return sink.write(zeros.data(), zeros.size());
      },
      "application/octet-stream");
  if (endless) {
    EXPECT_EQ(endless->status, 413);  // or the connection was closed on it
  }
  auto slow = client().Post(
      "/api/v1/runs",
      [](std::size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return sink.write("1", 1);
      },
      "text/plain");
  if (slow) {
    EXPECT_EQ(slow->status, 408) << slow->body;
  }
  EXPECT_EQ(stored(), 0);
  EXPECT_EQ(client().Get("/healthz")->status, 200);
}

// A client that sends its request a byte at a time is cut off at the request's deadline (two
// seconds here), well before it has sent its headers.
TEST_P(ScoresServer, AClientSendingAByteAtATimeIsCutOff) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(std::uint16_t(service_->port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  const std::string request =
      "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(40, 'x') + "\r\n\r\n";
  std::size_t sent = 0;
  for (; sent < request.size(); ++sent) {
    pollfd p{sock, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) break;  // the server has closed its end
    if (::send(sock, &request[sent], 1, MSG_NOSIGNAL) != 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  char c;
  EXPECT_LT(sent, request.size());
  EXPECT_LE(::recv(sock, &c, 1, 0), 0);
  ::close(sock);
  EXPECT_EQ(client().Get("/healthz")->status, 200);
}

TEST_P(ScoresServer, HealthAndReadiness) {
  EXPECT_EQ(client().Get("/healthz")->body, "ok\n");
  EXPECT_EQ(client().Get("/readyz")->status, 200);
  EXPECT_EQ(client().Get("/nowhere")->status, 404);
  EXPECT_TRUE(has(client().Get("/nowhere")->body, "\"error\""));
  // The schema is migrated once: a second start finds it current.
  EXPECT_EQ(db_->migrate(), SCHEMA_VERSION);
  EXPECT_EQ(db_->schema_version(), SCHEMA_VERSION);
}

// A recording taken by a worker that died is taken again once its lease is over; none is
// taken twice while it is held.
TEST_P(ScoresServer, TheQueueHandsOutEachRecordingOnce) {
  finish();  // no workers of its own
  const std::int64_t id = db_->enqueue("keys", "digest", 100);
  EXPECT_EQ(db_->enqueue("keys", "digest", 101), id);
  auto taken = db_->take("a", 100, 60);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->id, id);
  EXPECT_FALSE(db_->take("b", 159, 60));
  auto again = db_->take("b", 161, 60);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->recording, "keys");
  db_->refuse(id, "why");
  EXPECT_FALSE(db_->take("c", 1000, 60));
  auto o = db_->outcome(id);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->done);
  EXPECT_EQ(o->refusal, "why");
}

// A recording taken by a server that died while verifying it is verified by another once the
// dead one's lease is over, and stored once.
TEST_P(ScoresServer, ARunTakenByADeadServerIsVerifiedByAnother) {
  finish();
  const std::string keys = finished_played_game();
  Sha256 sha;
  sha.add(keys);
  const std::int64_t id = db_->enqueue(keys, sha.hex(), NOW);
  ASSERT_TRUE(db_->take("dead", NOW, 60));
  start();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_FALSE(db_->outcome(id)->done);  // still held by the dead one
  now_ = NOW + 61;
  QueueOutcome o;
  for (int i = 0; i < 100; ++i) {
    if (auto now = db_->outcome(id); now && now->done) {
      o = *now;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(o.done);
  EXPECT_TRUE(o.refusal.empty()) << o.refusal;
  EXPECT_TRUE(o.created);
  EXPECT_EQ(stored(), 1);
  auto again = post(keys);  // its submitter comes back
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
}

using ScoresPostgreSQL = ScoresServer;

// A server whose connection is cut (PostgreSQL restarted, say) connects again and answers.
TEST_P(ScoresPostgreSQL, ConnectsAgainWhenItsConnectionIsCut) {
  auto first = post(finished_played_game());
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 201);
  auto other = open_database(url_);
  other->run(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
      "AND datname = current_database()");
  auto table = client().Get("/api/v1/scores");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->status, 200) << table->body;
  EXPECT_TRUE(has(table->body, "\"score\":237400")) << table->body;
  EXPECT_EQ(client().Get("/readyz")->status, 200);
}

// PostgreSQL where the environment names one (CTest's scores_postgresql runs the suite under
// pg_virtualenv), or where it is asked for and must be there.
std::vector<std::string> engines() {
  if (std::getenv("COIL_SCORES_POSTGRESQL") || std::getenv("PGPORT"))
    return {"SQLite", "PostgreSQL"};
  return {"SQLite"};
}

INSTANTIATE_TEST_SUITE_P(Engines, ScoresServer, testing::ValuesIn(engines()),
                         [](const auto& p) { return p.param; });
std::vector<std::string> postgresql_only() {
  std::vector<std::string> all = engines();
  all.erase(all.begin());
  return all;
}
INSTANTIATE_TEST_SUITE_P(Engines, ScoresPostgreSQL, testing::ValuesIn(postgresql_only()),
                         [](const auto& p) { return p.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScoresPostgreSQL);

}  // namespace
