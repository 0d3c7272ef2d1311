// SPDX-License-Identifier: MIT
// coilrunner-scores run as a process of its own on 127.0.0.1, and a crowd of clients sending it
// recordings: what the fault and load tests and the server's benchmarks share.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/sql.h"

// A server process on a free port of 127.0.0.1, its standard error in `log`; stopped with
// SIGTERM when it goes.
class ServerProcess {
 public:
  ServerProcess(const std::string& exe, const std::string& database, const std::string& log,
                const std::vector<std::string>& more = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // 0 when it did not come to serve.
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string log() const;
  // Ends it at once, as a crash or the OOM killer would (SIGKILL).
  void kill_now();
  // Stops it where it is (SIGSTOP), and lets it go on (SIGCONT).
  void stop();
  void go_on();
  // Its resident memory at its highest so far, in KiB (VmHWM).
  long peak_resident_kib() const;

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  std::string log_;
};

// "SQLite", and "PostgreSQL" where the environment names one (CTest runs the PostgreSQL cases
// under pg_virtualenv) or where it is asked for and must be there.
std::vector<std::string> score_engines();
// "PostgreSQL" alone, where the environment names one; nothing otherwise.
std::vector<std::string> postgresql_engine();
// A database for a test to itself: "SQLite" a fresh file in the test's folder, "PostgreSQL"
// the environment's (pg_virtualenv) with the server's tables dropped. Empty when there is none.
std::string fresh_database(const std::string& engine, const std::string& name);

// The recording of a game of its own for each n: the golden played game, entered with initials
// that spell n. Each takes a whole replay to verify.
std::vector<std::string> played_games(int count);
// A game played without a key from seed n: quick to verify; some seeds play the same game.
std::string unplayed_game(int seed);

// What came back for one submission: the HTTP status (negative: the client's error) and the
// run's id when there was one.
struct Answer {
  int status = 0;
  std::int64_t id = 0;
  std::string body;
};
// Sends each of `recordings` once from `clients` threads at once, the i-th client to
// ports[i % size]; the answers in the recordings' order.
std::vector<Answer> submit_all(const std::vector<std::string>& recordings,
                               const std::vector<int>& ports, int clients);

// One number a query gives, as text.
std::string query(const std::string& database, const std::string& statement);
