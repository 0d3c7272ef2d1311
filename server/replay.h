// SPDX-License-Identifier: MIT
// The score server's check of a recording: the game is played again headless from the
// recording's keys, and what it reached is read from the game's own tables once the game it
// names ("# game N", the first when absent) is over. Nothing the recording claims is believed
// except its keys, its seed, the table it started from and which game it is.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pc/font.h"
#include "core/pc/key_script.h"

// What a replay may take.
struct ReplayLimits {
  // Emulated time from the program's start to the end of the game verified.
  std::uint64_t max_emulated_ns = std::uint64_t(4) * 3600 * 1'000'000'000;
  // Host time of one replay.
  std::chrono::milliseconds max_host{10'000};
  // The recording's text.
  std::size_t max_bytes = std::size_t(1) << 20;
};

// A game played to its end: game over, the initials if it entered the table, the table shown.
struct FinishedGame {
  std::int64_t score = 0;
  int level = 0;         // the level reached, as the table shows it (from 1)
  std::string initials;  // as typed, printable ASCII; empty when it entered no table
  bool entered_table = false;
  std::uint64_t over_ns = 0;    // emulated time of the game over
  std::uint64_t length_ns = 0;  // emulated time from the program's start to the table's end
  std::string trace_sha256;     // the run's trace up to there
  std::uint16_t seed = 0;
  int game = 1;  // which of the run's games it is (games left with "n" count)
};

// The program version recordings must name to be verified here.
std::string verified_version();

// The game a recording's comments name: the last "game N" comment (GAME_COMMENT,
// run/score_submission.h), 1 when there is none; 0 with `why` for a number that names no game.
int recorded_game(const std::vector<std::string>& comments, std::string& why);

// The checks that need no replay (size, text, key script, version, seed, the game named): the
// script, or nothing with `why`. The server makes them before a recording goes into the queue.
std::optional<KeyScript> read_recording(std::string_view text, const ReplayLimits& limits,
                                        std::string& why);

// Plays the recording `text` from the program's start through the games before the one it
// names, as they were played, and returns the game it names, or nothing with `why` (a
// sentence for the submitter) when that is no finished game of this version.
std::optional<FinishedGame> verify_recording(std::string_view text, const Font& font,
                                             const ReplayLimits& limits, std::string& why);
