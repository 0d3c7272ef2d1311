// SPDX-License-Identifier: MIT
// The six closed paths the title serpents crawl. Together they write "Coilrunner" in joined
// letters between pixel rows 64 and 124: a stroke is one serpent segment wide, the small
// letters stand 12 steps high on a line at row 120, the l rises to row 76 and the C to 64. A path
// is written as its legs, a direction letter and a number of steps each: "u6 r12" is 6 steps up,
// then 12 to the right. A step is 2 pixels either way.
//
// Every sideways leg has an even number of steps, so a serpent turns only when its sideways
// phase is a multiple of 4 and its pictures meet cleanly at the corner. Strokes that are not
// part of a loop are crawled there and back.
#pragma once

#include <array>
#include <stdexcept>

#include "title/title.h"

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
    // C: up the stem, the top arm and its drop, down to the foot, and the tail that rises
    // to meet the o.
    title_path("u6 r12 d4 u4 l12 d28 r10 u6 d6 l10 u22"),
    // o, entered from the tail of the C at half height; then i and the join on to the l.
    title_path("r6 u6 r8 d12 l8 u6 d6 r16 u12 d12 r8 l24 u6 l6"),
    // From the foot of the l: r with its drooping arm, then the l.
    title_path("r6 u12 r10 d2 u2 l10 d12 l8 u22 d22 r2"),
    // u, from its foot, and the join on to the first n.
    title_path("r4 u12 d12 r10 l18 u12 d12 r4"),
    // n n, from the foot of the second one.
    title_path("u12 r8 d12 u12 l8 d12 l8 u12 l8 d12 u12 r8 d12 r8"),
    // r, the join back along the foot of the e to the second n, and the e with its bar.
    title_path("u12 r10 d2 u2 l10 d12 l26 r8 u12 r10 d6 l10 d6 r18"),
}};
