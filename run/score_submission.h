// SPDX-License-Identifier: MIT
// --scores-server URL: the recording of every finished game that entered the table goes to the
// score server, which plays it again and answers with the game's rank. A submission runs on a
// thread of its own with bounded times, so the game never waits for it and nothing the game
// does depends on it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pc/key_script.h"
#include "run/server_address.h"

// Whether this build can submit at all (it has an HTTP client).
bool can_submit_scores();

class Machine;
struct Options;

// Whether a finished game is sent: one that `entered` the table and was played live, never a
// replay (--keys in a window or a page, --load, a run that has gone back or goes on from a
// recording: `resumed`). Headless, the recording a run plays is sent, which is how a script
// submits one.
bool sends_finished_game(const Options& o, const Machine& m, bool resumed, bool entered);

// A submission of the run's n-th game names it with the comment "# game N" (counted from 1,
// games left with "n" among them, demonstrations not; the first game when there is none): the
// server plays the run from the program's start through the games before it.
inline constexpr std::string_view GAME_COMMENT = "game ";

// A submission's recording: the text `--record` writes for a run up to `end_ns` (the header,
// the comments of the table it started from, its keys and its end), naming `game` when it is
// a later one than the first.
std::string finished_recording(const std::string& program, std::uint16_t seed,
                               const std::vector<std::string>& start_comments,
                               const std::vector<ScriptedKey>& keys, std::uint64_t end_ns,
                               int game = 1);

// What a server's answer says to the player: "Rank 12 of 340", "Rank 12"; or, for a refusal
// or an answer that is no entry, nothing with `why` (the answer's own error where it has one,
// escaped).
std::optional<std::string> rank_of_answer(int status, std::string_view body, std::string& why);

// The submissions of one run.
class ScoreSubmissions {
 public:
  // `program` names the run on the terminal.
  ScoreSubmissions(std::string url, std::string program);
  // Waits for what is left, as finish() does, or leaves it when it may not wait.
  ~ScoreSubmissions();
  ScoreSubmissions(const ScoreSubmissions&) = delete;
  ScoreSubmissions& operator=(const ScoreSubmissions&) = delete;

  // Sends `recording` on a thread of its own.
  void submit(std::string recording);
  // The ranks that came back since the last call, for the window.
  std::vector<std::string> answers();
  // Waits for every submission still going, at most `seconds` in all; a failure, or one
  // that has not answered by then, is one line on standard error.
  void finish(int seconds);

  struct Shared;

 private:
  std::string url_;
  std::string program_;
  std::shared_ptr<Shared> shared_;
};
