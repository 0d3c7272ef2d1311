// SPDX-License-Identifier: MIT
// coilrunner-scores: the verified score server. Alone it serves 127.0.0.1:8080 with a SQLite
// file in $XDG_DATA_HOME/coilrunner-scores/; --listen HOST:PORT and --database sqlite:PATH or
// postgresql://... choose otherwise; --web DIR serves the web edition from DIR under /play/.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "run/font_file.h"
#include "run/user_dirs.h"
#include "server/score_db.h"
#include "server/service.h"
#include "server/web_files.h"

namespace {

constexpr const char* USAGE =
    "usage: coilrunner-scores [--listen HOST:PORT] [--database sqlite:PATH|postgresql://...]\n"
    "                         [--workers N] [--lease-seconds N] [--requests N] [--font PATH]\n"
    "                         [--web DIR]\n"
    "  --lease-seconds N  how long a worker holds a recording before another process may\n"
    "                     take it again (60; 1 to 3600)\n"
    "  --requests N       requests served at once (128; 1 to 4096): each submission holds one\n"
    "                     while it waits for its verification\n";

// $XDG_DATA_HOME/coilrunner-scores/scores.sqlite (~/.local/share without it), its folder made
// when missing; empty with `error` when there is no home.
std::string default_database(std::string& error) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const std::string home = user_dirs().home;
    if (home.empty()) {
      error = "no home folder for the database: give --database";
      return "";
    }
    base = home + "/.local/share";
  }
  const std::string dir = base + "/coilrunner-scores";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot make " + dir + ": " + ec.message();
    return "";
  }
  return "sqlite:" + dir + "/scores.sqlite";
}

// A number written in digits alone, from `low` to `high`.
bool whole_number(const std::string& s, int low, int high, int& to) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
    return false;
  to = std::stoi(s);
  return to >= low && to <= high;
}

bool split_listen(const std::string& s, std::string& host, int& port) {
  const auto colon = s.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = s.substr(0, colon);
  const std::string p = s.substr(colon + 1);
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
    return false;
  port = std::stoi(p);
  return port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
  std::string listen = "127.0.0.1:8080", database, font_path, web_dir;
  ServiceConfig config;
  // Every submission holds a request for as long as it waits for its verification: with a
  // few dozen clients submitting at once, a table read would otherwise wait for one to end.
  config.connections = 128;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& to) {
      if (i + 1 >= argc) return false;
      to = argv[++i];
      return true;
    };
    std::string workers, lease, requests;
    bool ok = true;
    if (a == "--listen")
      ok = value(listen);
    else if (a == "--database")
      ok = value(database);
    else if (a == "--font")
      ok = value(font_path);
    else if (a == "--web")
      ok = value(web_dir) && !web_dir.empty();
    else if (a == "--workers")
      ok = value(workers) && whole_number(workers, 1, 99, config.workers);
    else if (a == "--lease-seconds") {
      int seconds = 0;
      ok = value(lease) && whole_number(lease, 1, 3600, seconds);
      config.lease_s = seconds;
    } else if (a == "--requests")
      ok = value(requests) && whole_number(requests, 1, 4096, config.connections);
    else if (a == "--help") {
      std::cout << USAGE;
      return 0;
    } else
      ok = false;
    if (!ok) {
      std::cerr << "coilrunner-scores: bad option " << a << "\n" << USAGE;
      return 2;
    }
  }
  std::string host, error;
  int port = 0;
  if (!split_listen(listen, host, port)) {
    std::cerr << "coilrunner-scores: --listen takes HOST:PORT, not " << listen << "\n";
    return 2;
  }
  if (database.empty()) database = default_database(error);
  if (font_path.empty()) font_path = find_console_font();
  if (font_path.empty()) error = missing_font_message();
  std::optional<Font> font;
  if (error.empty()) font = load_font(font_path, error);
  if (error.empty() && !web_dir.empty()) {
    config.web_dir = web_folder(web_dir, error);
    if (!error.empty()) error = "--web " + error;
  }
  if (!error.empty()) {
    std::cerr << "coilrunner-scores: " << error << "\n";
    return 1;
  }

  // SIGINT and SIGTERM end the server from a thread of their own.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    // A connection for each worker and a few for the requests: a request waits for no worker.
    ScoreDb db([&] { return open_database(database); }, config.workers + 8);
    db.migrate();
    ScoreService service(db, std::move(*font), config);
    const int bound = service.bind(host, port);
    if (bound < 0) {
      std::cerr << "coilrunner-scores: cannot listen on " << listen << "\n";
      return 1;
    }
    // One write: whatever reads the log for the address finds the line whole.
    std::string serving =
        "coilrunner-scores: serving http://" + host + ":" + std::to_string(bound) + "/";
    if (!config.web_dir.empty()) serving += ", the web edition from " + config.web_dir;
    std::cerr << serving + "\n";
    std::thread signals([&] {
      int sig = 0;
      sigwait(&stop_signals, &sig);
      service.stop();
    });
    service.serve();
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
  } catch (const SqlError& e) {
    std::cerr << "coilrunner-scores: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
