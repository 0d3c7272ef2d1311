// SPDX-License-Identifier: MIT
// What the score server's tests share: the font, recordings that are finished games, and a
// service serving in the test's own process.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "core/pc/font.h"
#include "server/service.h"

// A score service on 127.0.0.1 (a free port) serving on a thread of its own until it goes;
// port() is 0 when it could not listen.
class ServiceOnThread {
 public:
  ServiceOnThread(ScoreDb& db, const ServiceConfig& config);
  ~ServiceOnThread();
  int port() const { return port_; }
  httplib::Client client() const;

 private:
  std::unique_ptr<ScoreService> service_;
  std::thread thread_;
  int port_ = 0;
};

const Font& test_font();
// A recording's text with this version's "# version" line after its seed.
std::string with_version(const std::string& recording);
// `recording` (a finished game) with `initials` typed at the initials' prompt.
std::string with_initials(const std::string& recording, const std::string& initials);
// The golden played game played on to its end and the table after it, with initials typed.
std::string finished_played_game();
// `recording` naming which of its run's games it submits ("# game N" after its version).
std::string naming_game(const std::string& recording, int game);
// A run of three games from the program's start, each entering the table: the golden played
// game with initials "ABC", a second played without a key, with initials "XY", so that
// demonstrations follow it, until a key starts the third, played with keys and initials "Z".
// It names no game.
std::string three_games();
