// SPDX-License-Identifier: MIT
// The six closed paths the title serpents crawl. Together they write "Coilrunner" in joined
// letters between pixel rows 64 and 143. Each stroke is drawn as a thin closed outline, out
// along one side and back along the other, the sides a segment or more apart; round the e's
// eye, which closes on itself, the path runs once. So no serpent ever comes back over a place
// it has crawled, and the blank trailing margins of its pictures never cut into segments going
// the other way. The small letters stand 16 steps high on a line at row
// 120, the l rises to row 68 and the C to 64; a swash under "oi" and "er" runs at row 132. A
// path is written as its legs, a direction letter and a number of steps each: "u6 r12" is 6
// steps up, then 12 to the right. A step is 2 pixels either way. Each loop is about four steps
// for every segment of its grown serpent, so the grown body just covers it.
//
// Every sideways leg has an even number of steps, so a serpent turns only when its sideways
// phase is a multiple of 4 and its pictures meet cleanly at the corner.
#pragma once

#include <array>
#include <stdexcept>

#include "core/title/title.h"

// Builds a path from its legs ("r8 d12 l8 u12") at compile time.
constexpr TitlePath title_path(const char* legs) {
  TitlePath p{};
  int n = 0;
  for (const char* c = legs; *c;) {
    if (*c == ' ') {
      ++c;
      continue;
    }
    if (*c != 'u' && *c != 'd' && *c != 'l' && *c != 'r')
      throw std::logic_error("a leg starts with u, d, l or r");
    if (n == TITLE_PATH_LEGS) throw std::logic_error("a path has at most 20 legs");
    p.dir[n] = *c++;
    int steps = 0;
    while (*c >= '0' && *c <= '9') steps = steps * 10 + (*c++ - '0');
    if (steps <= 0) throw std::logic_error("a leg has at least one step");
    p.steps[n++] = std::int16_t(steps);
  }
  p.legs = std::int16_t(n);
  return p;
}

inline constexpr std::array<TitlePath, TITLE_SERPENTS> TITLE_PATHS = {{
    // C: up the stem, the top arm and its drop over the i, down to the swash under the o.
    title_path("u6 r34 d6 l4 u3 l26 d31 r16 d3 l20 u31"),
    // o, from its left side, with a slit low in its right side; the join, the i and the swash
    // under it.
    title_path("u10 r16 d10 l4 u7 l8 d10 r18 u13 r4 d22 r4 d3 l14 u3 r6 u6 l22 u6"),
    // The join from the i, the l and the r.
    title_path("u3 r2 u23 r4 d23 r6 u13 r8 d3 l4 d13 l16"),
    // u, the join, and the first n's stem and the start of its arch.
    title_path("l4 u16 r4 d13 r8 u13 r4 d13 r6 u13 r6 d3 l2 d13 l22"),
    // The rest of the first n, the join, and the second n.
    title_path("l2 u13 l2 u3 r6 d13 r6 u13 r16 d16 l4 u13 l8 d13 l12"),
    // e, its eye crawled round once; the join, and the last r with the swash under it.
    title_path("l4 u16 r12 d8 l8 d5 r14 u13 r6 d3 l2 d19 r2 d3 l16 u3 r10 u6 l14"),
}};
