// SPDX-License-Identifier: MIT
// The context of the game program: every table of the game and the machine under it. A test
// builds a fresh Game and gets exactly the program-start state.
#pragma once

#include <cstdint>

#include "game/eggs_frog/eggs_frog.h"
#include "game/flow/flow.h"
#include "game/playfield/playfield.h"
#include "game/scores/scores.h"
#include "game/serpents/serpents.h"
#include "game/status/status.h"
#include "platform/machine.h"
#include "services/services.h"

class TraceWriter;

struct Game {
  explicit Game(Machine& machine) : m(machine) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Machine& m;
  GameState state;
  MazeState maze;
  ColourSets sprites;
  SerpentTable serpents;
  WorkingCopy cur;  // the serpent being stepped or steered
  EggRecords eggs;
  Frog frog;
  HighScores scores;
  // Every number shown on the screen is formatted here just before it is printed.
  char text_buffer[16] = {};

  TraceWriter* trace = nullptr;     // --trace
  ScoreFile* score_file = nullptr;  // --scores: the table kept between runs
  std::uint64_t ticks = 0;          // game_tick calls, for the trace
};

// The game's forms of the shared services.
inline void delay(Game& g, std::int16_t count) { delay(g.m, count, g.state.delay_adjust); }
inline std::int16_t next_random(Game& g) { return next_random(g.state.random_seed); }
