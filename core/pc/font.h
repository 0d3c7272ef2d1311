// SPDX-License-Identifier: MIT
// The machine's character set: 256 glyphs of 8x8 pixels in the PC's own code order,
// taken from a console font's bytes through its Unicode table. Reading the file (and
// unpacking it) is the run's: run/font_file.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct Font {
  // Row bytes of each glyph, top row first, leftmost pixel in bit 7.
  std::array<std::array<std::uint8_t, 8>, 256> glyphs{};
};

// Reads an 8x8 PSF font (version 1 or 2, unpacked) that has a Unicode table, and arranges
// its glyphs in the order of the PC's character set (code page 437). Characters the font
// lacks stay blank, but it must have every printable ASCII character. On failure returns
// nothing and says why in `error`, which begins with `name` (the file's path).
std::optional<Font> parse_font(std::span<const std::uint8_t> data, const std::string& name,
                               std::string& error);

// Unicode code point of each character of the PC's character set.
extern const std::array<char32_t, 256> CP437_UNICODE;
