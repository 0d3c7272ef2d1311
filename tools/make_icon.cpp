// SPDX-License-Identifier: MIT
// make_icon SIZE OUT.png: the desktop icon, SIZE x SIZE pixels with a transparent background.
// make_icon svg OUT.svg: the same emblem as a scalable picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/art/emblem_art.h"
#include "frontends/sdl/icon.h"
#include "run/pictures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon SIZE OUT.png | make_icon svg OUT.svg\n");
    return 2;
  }
  if (!std::strcmp(argv[1], "svg")) {
    const std::string svg = emblem_icon_svg(emblem_rows(EMBLEM_HALF_ART));
    std::FILE* f = std::fopen(argv[2], "wb");
    const bool ok = f && std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
    if (!(f && std::fclose(f) == 0 && ok)) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[1], &end, 10);
  if (*argv[1] == 0 || *end != 0 || size < ICON_MIN_SIZE || size > ICON_MAX_SIZE) {
    std::fprintf(stderr, "make_icon: bad size '%s' (%d..%d)\n", argv[1], ICON_MIN_SIZE,
                 ICON_MAX_SIZE);
    return 2;
  }
  const auto px = emblem_icon(emblem_rows(EMBLEM_HALF_ART), int(size));
  if (!write_png(argv[2], int(size), int(size), px.data(), true)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
