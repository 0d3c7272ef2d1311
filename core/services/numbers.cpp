// SPDX-License-Identifier: MIT
#include "core/services/services.h"

#include <cstdlib>

// Formats integers into a caller's buffer and steps a 16-bit random sequence whose state the
// caller holds, so equal seeds repeat the same draws. Text goes through one bounded writer: what
// does not fit is dropped, and an empty buffer gets not even the NUL.
char* format_text(std::span<char> buffer, const char* format, std::initializer_list<int> values) {
  if (buffer.empty()) return buffer.data();
  std::size_t at = 0;
  const std::size_t room = buffer.size() - 1;  // keep one place for the NUL
  auto put = [&](char c) {
    if (at < room) buffer[at++] = c;
  };
  auto value = values.begin();
  for (const char* f = format; *f; ++f) {
    if (*f != '%') {
      put(*f);
      continue;
    }
    ++f;
    bool zero_fill = *f == '0';
    if (zero_fill) ++f;
    int width = 0;
    while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
    if (*f != 'd') {  // only %d is used; anything else is written as it stands
      put('%');
      // A format ending inside a specifier stops here; going on would step past its NUL.
      if (!*f) break;
      put(*f);
      continue;
    }
    long v = value != values.end() ? *value++ : 0;
    char digits[24];
    int n = 0;
    // Negated as unsigned, since the lowest long has no positive counterpart.
    unsigned long magnitude =
        v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
      digits[n++] = char('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    // The sign counts towards the width: -5 with %04d gives "00-5".
    int length = n + (v < 0 ? 1 : 0);
    // Zero fill comes before the minus sign, as the original's runtime wrote it.
    for (int pad = length; pad < width; ++pad) put(zero_fill ? '0' : ' ');
    if (v < 0) put('-');
    while (n) put(digits[--n]);
  }
  buffer[at] = 0;
  return buffer.data();
}

void seed_random(std::uint16_t& random_seed, std::uint16_t value) { random_seed = value; }

std::int16_t next_random(std::uint16_t& random_seed) {
  // The state keeps all 16 bits; only the result loses the top one, giving 0..32767.
  random_seed = std::uint16_t(random_seed * 0xC90Du + 0x6923u);
  return std::int16_t(random_seed & 0x7FFF);
}

std::int16_t max_of(std::int16_t a, std::int16_t b) { return a > b ? a : b; }
std::int16_t min_of(std::int16_t a, std::int16_t b) { return a < b ? a : b; }
std::int16_t abs_of(std::int16_t a) { return a < 0 ? std::int16_t(-a) : a; }
