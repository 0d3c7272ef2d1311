// SPDX-License-Identifier: MIT
// The console font on disk: found in its usual places, read, unpacked when gzipped, and handed
// to the machine's parser (core/pc/font.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/pc/font.h"

// The largest font read, after decompression: console fonts are a few kilobytes.
inline constexpr std::size_t MAX_FONT_BYTES = std::size_t(1) << 20;

// Loads the PSF font at `path`, plain or gzipped (see parse_font). On failure returns nothing
// and says why in `error`.
std::optional<Font> load_font(const std::string& path, std::string& error);

// The console font's usual places; empty when none exists.
std::string find_console_font();

// What to tell the player when no font can be found.
std::string missing_font_message();
