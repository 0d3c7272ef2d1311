// SPDX-License-Identifier: MIT
// The context of the game program: every table of the game and the machine under it. A test
// builds a fresh Game and gets exactly the program-start state.
#pragma once

#include <cstdint>

#include "core/game/eggs_frog/eggs_frog.h"
#include "core/game/flow/flow.h"
#include "core/game/playfield/playfield.h"
#include "core/game/scores/scores.h"
#include "core/game/serpents/serpents.h"
#include "core/game/status/status.h"
#include "core/pc/machine.h"
#include "core/services/directions.h"
#include "core/services/services.h"

class TraceWriter;

// Every table of the game, apart from the machine: one assignment copies the whole state of a
// game, as a tool that plays ahead from a saved position needs.
struct GameTables {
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
  std::uint64_t ticks = 0;  // game_tick calls, for the trace
  // The player's games started so far, one left with "n" among them; demonstrations are not
  // counted. A later game's submission names its number.
  std::uint32_t player_games = 0;
};

struct Game : GameTables {
  explicit Game(Machine& machine) : m(machine) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  GameTables& tables() { return *this; }
  const GameTables& tables() const { return *this; }

  Machine& m;
  TraceWriter* trace = nullptr;         // --trace
  ScoreKeeper* score_keeper = nullptr;  // where the table is kept between runs, if anywhere
};

// Operations that take no serpent number work on the current serpent, which the caller names
// first: the step and turn functions (a head entering a cell updates that serpent's walls),
// steer_step, step_until_moved, player_step, eat_eggs, place_egg, place_in_cell, the walks
// into the nest and along the waiting line, and the enemy gate bars.
inline void set_current_serpent(Game& g, int s) { g.state.current_serpent = std::int16_t(s); }

// The game's forms of the shared services.
inline void delay(Game& g, std::int16_t count) { delay(g.m, count, g.state.delay_adjust); }
inline std::int16_t next_random(Game& g) { return next_random(g.state.random_seed); }
