// SPDX-License-Identifier: MIT
#include "core/pc/font.h"

#include <map>

const std::array<char32_t, 256> CP437_UNICODE = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

namespace {

using Bytes = std::span<const std::uint8_t>;
// Unicode code point -> glyph index, first mapping wins.
using GlyphIndex = std::map<char32_t, std::size_t>;

// What a PSF header says about the glyphs and their table.
struct Layout {
  bool psf2 = false;
  bool has_table = false;
  std::size_t header = 0;  // where the glyphs start
  std::size_t glyph_count = 0, glyph_bytes = 0, height = 0, width = 8;
};

std::size_t u32_at(Bytes data, std::size_t at) {
  return std::size_t(data[at]) | std::size_t(data[at + 1]) << 8 | std::size_t(data[at + 2]) << 16 |
         std::size_t(data[at + 3]) << 24;
}

// Reads the header of either PSF version; false when the bytes are neither.
bool read_layout(Bytes data, Layout& l) {
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    l.glyph_count = (data[2] & 0x01) ? 512 : 256;
    l.has_table = (data[2] & 0x06) != 0;
    l.glyph_bytes = l.height = data[3];
    l.header = 4;
    return true;
  }
  if (data.size() >= 32 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A &&
      data[3] == 0x86) {
    l.psf2 = true;
    l.header = u32_at(data, 8);
    l.has_table = u32_at(data, 12) & 1;
    l.glyph_count = u32_at(data, 16);
    l.glyph_bytes = u32_at(data, 20);
    l.height = u32_at(data, 24);
    l.width = u32_at(data, 28);
    return true;
  }
  return false;
}

// Why the machine cannot use a font of this layout; empty when it can.
std::string layout_fault(const Layout& l, std::size_t size) {
  if (l.width != 8 || l.height != 8 || l.glyph_bytes != 8) return " is not an 8x8 font";
  if (!l.has_table) return " has no Unicode table";
  if (l.glyph_count == 0) return " has no glyphs";
  if (l.header < (l.psf2 ? 32u : 4u) || l.header > size ||
      l.glyph_count > (size - l.header) / l.glyph_bytes)
    return " is cut short";
  return {};
}

// Decodes one UTF-8 sequence at p (PSF2 tables) and advances p; false when the table ends
// inside the sequence.
bool utf8_next(const std::uint8_t*& p, const std::uint8_t* end, char32_t& cp) {
  std::uint8_t c = *p++;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : extra == 1 ? (c & 0x1F) : c;
  if (end - p < extra) return false;
  while (extra-- > 0) cp = (cp << 6) | (*p++ & 0x3F);
  return true;
}

// One glyph's entry of a PSF2 table (UTF-8, 0xFE before sequences, 0xFF at its end); false
// when the table stops before the terminator.
bool read_psf2_entry(const std::uint8_t*& p, const std::uint8_t* end, std::size_t g,
                     GlyphIndex& index) {
  bool in_sequence = false;  // multi-code-point sequences name no single character
  while (p < end) {
    if (*p == 0xFF) {
      ++p;
      return true;
    }
    if (*p == 0xFE) {
      in_sequence = true;
      ++p;
      continue;
    }
    char32_t cp = 0;
    if (!utf8_next(p, end, cp)) return false;
    if (!in_sequence) index.emplace(cp, g);
  }
  return false;
}

// The same for PSF1: 16-bit code points, 0xFFFE before sequences, 0xFFFF at the end.
bool read_psf1_entry(const std::uint8_t*& p, const std::uint8_t* end, std::size_t g,
                     GlyphIndex& index) {
  bool in_sequence = false;
  while (p + 1 < end) {
    unsigned v = p[0] | p[1] << 8;
    p += 2;
    if (v == 0xFFFF) return true;
    if (v == 0xFFFE)
      in_sequence = true;
    else if (!in_sequence)
      index.emplace(char32_t(v), g);
  }
  return false;
}

// The Unicode table after the glyphs. Every glyph's entry ends with its terminator; a table
// that stops before the last one was cut short.
bool read_unicode_table(Bytes data, const Layout& l, GlyphIndex& index) {
  const std::uint8_t* p = data.data() + l.header + l.glyph_count * l.glyph_bytes;
  const std::uint8_t* end = data.data() + data.size();
  for (std::size_t g = 0; g < l.glyph_count; ++g) {
    bool whole = l.psf2 ? read_psf2_entry(p, end, g, index) : read_psf1_entry(p, end, g, index);
    if (!whole) return false;
  }
  return true;
}

// The glyphs in the PC's character order; characters the font lacks stay blank.
Font arrange_glyphs(Bytes data, const Layout& l, const GlyphIndex& index) {
  Font font;
  for (int c = 1; c < 256; ++c) {
    auto it = index.find(CP437_UNICODE[c]);
    if (it == index.end()) continue;
    const std::uint8_t* glyph = data.data() + l.header + it->second * l.glyph_bytes;
    for (int r = 0; r < 8; ++r) font.glyphs[c][r] = glyph[r];
  }
  return font;
}

// The printable ASCII characters the font has no glyph for.
std::string missing_printables(const GlyphIndex& index) {
  std::string missing;
  for (int c = 0x21; c < 0x7F; ++c) {
    if (index.find(char32_t(c)) == index.end()) missing += char(c);
  }
  return missing;
}

}  // namespace

std::optional<Font> parse_font(std::span<const std::uint8_t> data, const std::string& name,
                               std::string& error) {
  Layout layout;
  if (!read_layout(data, layout)) {
    error = name + " is not a PSF console font";
    return std::nullopt;
  }
  if (std::string fault = layout_fault(layout, data.size()); !fault.empty()) {
    error = name + fault;
    return std::nullopt;
  }
  GlyphIndex index;
  if (!read_unicode_table(data, layout, index)) {
    error = name + ": its Unicode table is cut short";
    return std::nullopt;
  }
  // The programs print letters, digits and signs; a font without them shows no text.
  if (std::string missing = missing_printables(index); !missing.empty()) {
    error = name + " has no glyph for " + std::to_string(missing.size()) +
            " of the characters the programs print (" + missing.substr(0, 12) +
            (missing.size() > 12 ? "..." : "") + ")";
    return std::nullopt;
  }
  return arrange_glyphs(data, layout, index);
}
