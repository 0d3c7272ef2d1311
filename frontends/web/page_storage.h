// SPDX-License-Identifier: MIT
// The browser's local storage, as the page keeps what the player keeps between visits: the
// high scores and the saves, each a text under a key of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The text under `key`, if there is one (none either when the browser refuses storage).
std::optional<std::string> stored_text(const std::string& key);
// Keeps `text` under `key`; false when the browser refuses (storage off, or full).
bool store_text(const std::string& key, const std::string& text);
// The keys that start with `prefix`, without it.
std::vector<std::string> stored_keys(const std::string& prefix);
