// SPDX-License-Identifier: MIT
// The machine's character set: 256 glyphs of 8x8 pixels in the PC's own code order,
// read from a console font through its Unicode table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The largest font read, after decompression: console fonts are a few kilobytes.
inline constexpr std::size_t MAX_FONT_BYTES = std::size_t(1) << 20;

struct Font {
  // Row bytes of each glyph, top row first, leftmost pixel in bit 7.
  std::array<std::array<std::uint8_t, 8>, 256> glyphs{};
};

// Loads an 8x8 PSF font (version 1 or 2, plain or gzipped) that has a Unicode table, and
// arranges its glyphs in the order of the PC's character set (code page 437). Characters the
// font lacks stay blank, but it must have every printable ASCII character. On failure returns
// nothing and says why in `error`.
std::optional<Font> load_font(const std::string& path, std::string& error);

// The console font's usual places; empty when none exists.
std::string find_console_font();

// What to tell the player when no font can be found.
std::string missing_font_message();

// Unicode code point of each character of the PC's character set.
extern const std::array<char32_t, 256> CP437_UNICODE;
