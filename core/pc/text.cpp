// SPDX-License-Identifier: MIT
#include "core/pc/text.h"

#include <cstdio>

namespace {

void escape(unsigned char c, std::string& out) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", c);
  out += buf;
}

// The length of the UTF-8 sequence of a printable code point (from U+00A0 up) at `i`, or 0.
std::size_t printable_utf8(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (!len || i + len > text.size()) return 0;
  char32_t cp = c & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto d = static_cast<unsigned char>(text[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool ok = cp >= least[len] && cp >= 0xA0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
  return ok ? len : 0;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = c >= 0x20 && c < 0x7F ? 1 : printable_utf8(text, i);
    if (len) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      escape(c, out);
      ++i;
    }
  }
  return out;
}

std::string printable_ascii(std::string_view text) {
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F)
      out += ch;
    else
      escape(c, out);
  }
  return out;
}

void say(std::string_view program, std::string_view line) {
  const std::string text = printable(program) + ": " + printable(line) + "\n";
  std::fputs(text.c_str(), stderr);
}
