// SPDX-License-Identifier: MIT
// The game's --scores-server: a headless game sends its finished game to a real
// coilrunner-scores on 127.0.0.1, and the entry it gets is the game's own.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "run/score_submission.h"
#include "server/replay.h"
#include "server/sql.h"
#include "tests/server/server_process.h"
#include "tests/server/server_support.h"
#include "tests/support/test_support.h"

namespace {

TEST(ScoreSubmission, TakesOnlyAPlainHttpAddress) {
  struct Case {
    const char* url;
    bool good;
  } cases[] = {
      {"http://127.0.0.1:8080", true},
      {"http://scores.example", true},
      {"http://scores.example/club/", true},
      {"https://scores.example", false},
      {"ftp://scores.example", false},
      {"scores.example:8080", false},
      {"http://", false},
      {"http://user@host", false},
      {"http://host:0", false},
      {"http://host:70000", false},
      {"http://host:80x", false},
      {"http://host/a?b=c", false},
      {"http://host/a\nb", false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(check_scores_server(c.url, why), c.good) << c.url;
    EXPECT_EQ(why.empty(), c.good) << c.url;
  }
}

TEST(ScoreSubmission, SaysWhatTheServerAnswered) {
  struct Case {
    int status;
    const char* body;
    const char* rank;  // null: a failure, with `why`
    const char* why;
  } cases[] = {
      {201, R"({"id":3,"score":120,"rank":12,"version":"x"})", "Rank 12", ""},
      {200, R"({"rank": 4, "total": 340})", "Rank 4 of 340", ""},
      {200, R"({"id":3})", nullptr, "the server's answer holds no rank"},
      {202, R"({"status":"queued","queue_id":9})", nullptr,
       "the server has queued the game and not verified it yet"},
      {422, R"({"error":"the game was left with \"n\""})", nullptr,
       "the server answered 422: the game was left with \"n\""},
      // What the server says reaches the terminal escaped.
      {400, "{\"error\":\"bad\x1b[2J\\u0007\"}", nullptr, "the server answered 400: bad\\x1B[2J?"},
      {500, "<html>", nullptr, "the server answered 500"},
  };
  for (const Case& c : cases) {
    std::string why;
    auto rank = rank_of_answer(c.status, c.body, why);
    EXPECT_EQ(rank.value_or("(none)"), c.rank ? c.rank : "(none)") << c.body;
    EXPECT_EQ(why, c.why) << c.body;
  }
}

// A coilrunner-scores process on 127.0.0.1 with a SQLite file of its own, or on the
// environment's PostgreSQL (`postgresql://`), emptied first.
class ScoresServer {
 public:
  explicit ScoresServer(std::string db = "") {
    const std::string dir = temp_path("submission-server");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (db.empty()) db = "sqlite:" + dir + "/scores.sqlite";
    if (db.rfind("postgresql:", 0) == 0) {
      auto sql = open_database(db);
      for (const char* t : {"runs", "queue", "schema_version"})
        sql->run(std::string("DROP TABLE IF EXISTS ") + t);
    }
    process_ = std::make_unique<ServerProcess>(COIL_SCORES_EXE, db, dir + "/log",
                                               std::vector<std::string>{"--workers", "1"});
  }
  int port() const { return process_->port(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port()); }

 private:
  std::unique_ptr<ServerProcess> process_;
};

// A port on 127.0.0.1 where nothing listens: one that was just free.
int closed_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

// The golden played game with initials, as a key file, and its trace without the server.
struct PlayedGame {
  std::string keys = temp_path("submission.keys");
  std::string recording = with_initials(finished_played_game(), "ABC");
  PlayedGame() { write_text_file(keys, recording); }
  int play(const std::string& more, const std::string& trace, std::string& err) const {
    return run_program_file(COIL_GAME_EXE,
                            "--headless --keys " + keys + " --trace " + trace + " " + more, &err);
  }
};

TEST(ScoreSubmission, AFinishedGameEntersTheServersTableAndPlaysTheSame) {
  ScoresServer server;
  ASSERT_NE(server.port(), 0);
  PlayedGame game;
  std::string why, err_with, err_without;
  const auto expected = verify_recording(game.recording, test_font(), ReplayLimits{}, why);
  ASSERT_TRUE(expected) << why;

  const std::string with = temp_path("submission-with.trace"),
                    without = temp_path("submission-without.trace");
  ASSERT_EQ(game.play("--scores-server " + server.url(), with, err_with), 0);
  EXPECT_EQ(err_with, "");
  ASSERT_EQ(game.play("", without, err_without), 0);
  EXPECT_EQ(read_file(with), read_file(without));

  httplib::Client client("127.0.0.1", server.port());
  auto res = client.Get("/api/v1/scores");
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("\"score\":" + std::to_string(expected->score) + ",\"level\":" +
                           std::to_string(expected->level) + ",\"initials\":\"ABC\",\"rank\":1"),
            std::string::npos)
      << res->body;
}

TEST(ScoreSubmission, AServerThatIsNotThereIsOneLineAndNoFailure) {
  PlayedGame game;
  std::string err;
  const std::string url = "http://127.0.0.1:" + std::to_string(closed_port());
  EXPECT_EQ(game.play("--scores-server " + url, temp_path("submission-none.trace"), err), 0);
  // One line for each game that entered the table: the golden game, and the one after it,
  // played without a key, which scores a little.
  const std::string line = "game: score server " + url + ": cannot reach the score server";
  EXPECT_EQ(err.rfind(line, 0), 0u) << err;
  EXPECT_NE(err.find("\n" + line), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

class ScoreSubmissionRun : public testing::TestWithParam<std::string> {};

// A run of three games against the server, on SQLite and on PostgreSQL: each game enters the
// server's table with what the server's replay of that game gives, and the run plays the same
// without the server.
TEST_P(ScoreSubmissionRun, EveryGameOfARunEntersTheServersTable) {
  if (GetParam() == "PostgreSQL" && !std::getenv("PGPORT") && !std::getenv("PGHOST"))
    FAIL() << "no PostgreSQL in the environment: run under pg_virtualenv";
  ScoresServer server(GetParam() == "PostgreSQL" ? "postgresql://" : "");
  ASSERT_NE(server.port(), 0);
  const std::string run = three_games(), keys = temp_path("submission-run.keys");
  write_text_file(keys, run);
  const std::string with = temp_path("submission-run-with.trace"),
                    without = temp_path("submission-run-without.trace");
  auto play = [&](const std::string& more, const std::string& trace) {
    std::string err;
    EXPECT_EQ(
        run_program_file(COIL_GAME_EXE,
                         "--headless --keys " + keys + " --trace " + trace + " " + more, &err),
        0);
    return err;
  };
  EXPECT_EQ(play("--scores-server " + server.url(), with), "");
  EXPECT_EQ(play("", without), "");
  EXPECT_EQ(read_file(with), read_file(without));

  httplib::Client client("127.0.0.1", server.port());
  auto res = client.Get("/api/v1/scores");
  ASSERT_TRUE(res);
  for (int n : {1, 2, 3}) {
    std::string why;
    const auto game = verify_recording(naming_game(run, n), test_font(), ReplayLimits{}, why);
    ASSERT_TRUE(game) << why;
    EXPECT_NE(res->body.find("\"score\":" + std::to_string(game->score) +
                             ",\"level\":" + std::to_string(game->level) + ",\"initials\":\"" +
                             game->initials + "\""),
              std::string::npos)
        << n << ": " << res->body;
  }
}

std::vector<std::string> engines() {
  if (std::getenv("COIL_SCORES_POSTGRESQL") || std::getenv("PGPORT"))
    return {"SQLite", "PostgreSQL"};
  return {"SQLite"};
}
INSTANTIATE_TEST_SUITE_P(Engines, ScoreSubmissionRun, testing::ValuesIn(engines()),
                         [](const auto& p) { return p.param; });

}  // namespace
