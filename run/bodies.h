// SPDX-License-Identifier: MIT
// The two programs as a run starts them on its machine: what each main runs, and what a front
// end with its own loop calls. Each lives in a file of its own, so that a program links only
// its own code.
#pragma once

#include "run/run.h"

// The game, with its high-score table: from the player's file, or in a replay from the table
// its recording started from.
void game_body(RunContext& ctx);

// The title, which starts the game when a key is pressed.
void title_body(RunContext& ctx);
