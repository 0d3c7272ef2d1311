// SPDX-License-Identifier: MIT
#include "core/pc/text.h"

#include <cstdio>

// Makes a byte string fit for a terminal in one left-to-right pass, where each step either copies
// a whole printable character or escapes a single byte.
std::string printable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
      ++i;
      continue;
    }
    // A whole UTF-8 sequence of a printable code point (from U+00A0 up) passes as it is.
    std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len && i + len <= text.size()) {
      char32_t cp = c & (0x7F >> len);
      bool ok = true;
      for (std::size_t k = 1; k < len; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        ok = ok && (d & 0xC0) == 0x80;
        cp = (cp << 6) | (d & 0x3F);
      }
      const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      // The minimum for each length refuses overlong forms, such as C0 AF, which decodes to 0x2F;
      // the 0xA0 bound keeps the C1 controls escaped.
      ok = ok && cp >= least[len] && cp >= 0xA0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
      if (ok) {
        out.append(text.substr(i, len));
        i += len;
        continue;
      }
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    out += buf;
    // Skips one byte only, so a valid character right after a broken lead byte still passes.
    ++i;
  }
  return out;
}
