// SPDX-License-Identifier: MIT
// The score server: its HTTP API and page over the score tables, and the workers that verify
// the queued recordings.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/pc/font.h"
#include "server/replay.h"
#include "server/score_db.h"

struct ServiceConfig {
  int workers = 2;
  ReplayLimits limits;
  // How long a POST waits for its verification before it answers 202 (queued).
  std::chrono::milliseconds verify_wait{20'000};
  // How long a worker holds a recording before another may take it.
  std::int64_t lease_s = 60;
  // What a client may take of the server.
  std::size_t max_body = std::size_t(1) << 20;
  std::chrono::seconds request_time{10};  // to send a body, and each read of a request
  int connections = 32;                   // requests served at once
  // The web edition's folder (a web_folder), served read-only under /play/; empty: none.
  std::string web_dir;
  std::size_t max_web_file = std::size_t(32) << 20;
  // Where the log lines go (one a request); standard error by default.
  std::function<void(const std::string&)> log;
  // The clock, seconds since 1970 (tests set it).
  std::function<std::int64_t()> now;
};

class ScoreService {
 public:
  ScoreService(ScoreDb& db, Font font, ServiceConfig config);
  ~ScoreService();
  ScoreService(const ScoreService&) = delete;
  ScoreService& operator=(const ScoreService&) = delete;

  // Binds `host`:`port` (0: any free port); the port bound, or -1.
  int bind(const std::string& host, int port);
  // Serves until stop(); starts the workers first.
  void serve();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
