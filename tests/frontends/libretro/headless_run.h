// SPDX-License-Identifier: MIT
// What the headless game shows and plays for the same keys, to hold the core's frames against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pc/key_script.h"

struct Shown {
  std::vector<std::uint32_t> picture;
  std::vector<std::int16_t> sound;
};

// What `game --headless --scores none --keys FILE --stop-after T --screenshot --wav` shows and
// writes.
Shown headless_game(const KeyScript& script, std::uint64_t stop_ns);

// What `title --headless --keys FILE --stop-after T --screenshot` shows.
std::vector<std::uint32_t> headless_title(const KeyScript& script, std::uint64_t stop_ns);

// An empty folder of that name in the tests' temp folder.
std::string fresh_dir(const std::string& name);
