// SPDX-License-Identifier: MIT
#include "tests/server/server_process.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "core/pc/key_script.h"
#include "server/replay.h"
#include "tests/server/server_support.h"
#include "tests/support/test_support.h"

// Runs a score server as a child process, learns its port from its log, and sends it recordings
// from several threads. A pid_ of 0 means there is no child left to signal or wait for, while a
// port_ of 0 means the server never said where it serves. The functions after the class prepare
// what such a server works on: an emptied database and recordings that differ from each other. A
// database is to be emptied before a server starts on it, since its file is removed or its tables
// are dropped.
extern char** environ;

ServerProcess::ServerProcess(const std::string& exe, const std::string& database,
                             const std::string& log, const std::vector<std::string>& more)
    : log_(log) {
  std::vector<std::string> args = {exe, "--listen", "127.0.0.1:0", "--database", database};
  args.insert(args.end(), more.begin(), more.end());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until posix_spawn has
  // returned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // O_TRUNC matters when a log's name is used again: an earlier server's "serving" line would be
  // taken for this one's port.
  posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (posix_spawn(&pid_, exe.c_str(), &files, nullptr, argv.data(), environ)) pid_ = 0;
  posix_spawn_file_actions_destroy(&files);
  // It says where it serves once it listens.
  const std::string said = "serving http://127.0.0.1:";
  // Up to 1000 looks 10 ms apart, so about ten seconds. A server still silent then keeps its pid_,
  // and the destructor ends it.
  for (int i = 0; pid_ && i < 1000 && port_ == 0; ++i) {
    const std::string text = this->log();
    const auto at = text.find(said);
    if (at != std::string::npos && text.find('/', at + said.size()) != std::string::npos)
      port_ = std::atoi(text.c_str() + at + said.size());
    else if (waitpid(pid_, nullptr, WNOHANG) == pid_)
      pid_ = 0;  // it gave up (its reason is in the log)
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ServerProcess::~ServerProcess() {
  if (!pid_) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string ServerProcess::log() const { return read_text_file(log_); }

void ServerProcess::kill_now() {
  if (!pid_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // The child has been waited for, so its pid may be given to another process; 0 keeps the
  // destructor from signalling that one.
  pid_ = 0;
}

// A stopped server needs go_on() or kill_now() before it is destroyed: SIGTERM stays pending in a
// stopped process, and the destructor waits for its exit.
void ServerProcess::stop() {
  if (pid_) kill(pid_, SIGSTOP);
}

void ServerProcess::go_on() {
  if (pid_) kill(pid_, SIGCONT);
}

long ServerProcess::peak_resident_kib() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  // A line "VmHWM:    5120 kB" gives 5120, as atol skips the blanks and stops at the unit. Without
  // such a line the answer is 0.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

std::vector<std::string> score_engines() {
  if (std::getenv("COIL_SCORES_POSTGRESQL") || std::getenv("PGPORT"))
    return {"SQLite", "PostgreSQL"};
  return {"SQLite"};
}

std::vector<std::string> postgresql_engine() {
  std::vector<std::string> all = score_engines();
  // Relies on score_engines() putting "SQLite" first.
  all.erase(all.begin());
  return all;
}

std::string fresh_database(const std::string& engine, const std::string& name) {
  if (engine == "PostgreSQL") {
    if (!std::getenv("PGPORT") && !std::getenv("PGHOST")) return "";
    auto sql = open_database("postgresql://");
    for (const char* t : {"runs", "queue", "schema_version"})
      sql->run(std::string("DROP TABLE IF EXISTS ") + t);
    return "postgresql://";
  }
  const std::string path = temp_path(name + ".sqlite");
  // SQLite keeps its write-ahead log and shared memory beside the database, so they must go with
  // it.
  for (const char* end : {"", "-wal", "-shm"}) std::remove((path + end).c_str());
  return "sqlite:" + path;
}

std::vector<std::string> played_games(int count) {
  const std::string played = finished_played_game();
  std::string why;
  const auto game = verify_recording(played, test_font(), ReplayLimits{}, why);
  if (!game) throw std::runtime_error(why);
  const std::string keys = played.substr(0, played.find("# end"));
  std::vector<std::string> out;
  for (int n = 0; n < count; ++n) {
    // The prompt comes a little after the game over; three letters from n.
    std::string more = keys;
    std::uint64_t t = game->over_ns + 5'000'000'000ULL;
    // The digits of n in base 26: n = 28 gives 0, 1, 2 and so "ABC". From 17576 on the initials
    // repeat.
    for (int letter : {n / 676 % 26, n / 26 % 26, n % 26}) {
      more += format_seconds(t) + " " + key_name(std::uint8_t('A' + letter)) + "\n";
      t += 200'000'000;
    }
    out.push_back(more + "# end 2000.000000000\n");
  }
  return out;
}

std::string unplayed_game(int seed) {
  return "# seed " + std::to_string(seed) + "\n# version " + verified_version() +
         "\n# end 2000.000000000\n";
}

std::vector<Answer> submit_all(const std::vector<std::string>& recordings,
                               const std::vector<int>& ports, int clients) {
  // Sized before the threads start and never grown, so each thread can write its own elements
  // without a lock.
  std::vector<Answer> answers(recordings.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      httplib::Client to("127.0.0.1", ports[std::size_t(c) % ports.size()]);
      to.set_read_timeout(60, 0);
      // The atomic step gives each index to one client only. A failed request is not sent again;
      // its client goes on with the next recording.
      for (std::size_t i; (i = next++) < recordings.size();) {
        auto r = to.Post("/api/v1/runs", recordings[i], "text/plain");
        Answer& a = answers[i];
        if (!r) {
          a.status = -int(r.error());
          continue;
        }
        a.status = r->status;
        a.body = r->body;
        if (const auto at = r->body.find("\"id\":"); at != std::string::npos)
          a.id = std::atoll(r->body.c_str() + at + 5);
      }
    });
  for (std::thread& t : threads) t.join();
  return answers;
}

std::string query(const std::string& database, const std::string& statement) {
  auto rows = open_database(database)->run(statement);
  return rows.empty() || rows[0].empty() ? "" : rows[0][0].value_or("NULL");
}
