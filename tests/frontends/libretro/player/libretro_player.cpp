// SPDX-License-Identifier: MIT
// The tests' libretro front end as a program of its own, for a state loaded in another
// process: libretro_player CORE SAVE_DIR CONTENT|- STATE|- FRAMES OUT plays FRAMES frames
// (after loading the state, when given) and writes OUT.picture and OUT.sound, raw.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontends/libretro/retro_host.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fputs("usage: libretro_player CORE SAVE_DIR CONTENT|- STATE|- FRAMES OUT\n", stderr);
    return 2;
  }
  const std::string content = argv[3], state = argv[4], out = argv[6];
  RetroHost host(argv[1], argv[2]);
  if (!host.load(content == "-" ? "" : content)) return 1;
  if (state != "-" && !host.unserialize(read_file(state))) return 1;
  host.run(std::strtoull(argv[5], nullptr, 10));
  write_text_file(out + ".picture", std::string(reinterpret_cast<const char*>(host.picture.data()),
                                                host.picture.size() * sizeof(host.picture[0])));
  write_text_file(out + ".sound", std::string(reinterpret_cast<const char*>(host.sound.data()),
                                              host.sound.size() * sizeof(host.sound[0])));
  return 0;
}
