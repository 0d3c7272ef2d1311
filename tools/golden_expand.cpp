// SPDX-License-Identifier: MIT
// Prints a golden trace (tests/golden/NAME.trace.gz) as the JSON lines the game wrote, one a
// tick, for reading or for comparing with a fresh --trace by eye or with diff.
//
//   golden_expand tests/golden/played.trace.gz > played.jsonl
#include <cstdio>
#include <string>

#include "tests/golden/golden.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: golden_expand FILE.trace.gz\n");
    return 2;
  }
  auto text = golden::read_gzip(argv[1]);
  if (!text) {
    std::fprintf(stderr, "golden_expand: cannot read %s\n", argv[1]);
    return 1;
  }
  auto lines = golden::decode_trace(*text);
  if (!lines) {
    std::fprintf(stderr, "golden_expand: %s is not a golden trace\n", argv[1]);
    return 1;
  }
  for (const std::string& line : *lines) std::printf("%s\n", line.c_str());
  return 0;
}
