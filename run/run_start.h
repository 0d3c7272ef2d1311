// SPDX-License-Identifier: MIT
// What a run starts from, for any front end: the key script it replays and the seed of the
// program's clock.
#pragma once

#include <cstdint>
#include <string>

#include "core/pc/key_script.h"
#include "run/options.h"

// --keys: reads and parses the script into `script` (nothing without the option). A recording
// replayed headless ends where the recorded run ended. False with why (exit status 2).
bool read_script(Options& o, KeyScript& script, std::string& error);

// --seed, else the script's seed, else the real clock's ticks.
std::uint16_t choose_seed(const Options& o, const KeyScript& script);

// Where a recording played on (--continue) hands over to the player: its end, else its last
// key.
std::uint64_t recording_end_ns(const KeyScript& script);
