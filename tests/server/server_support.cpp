// SPDX-License-Identifier: MIT
#include "tests/server/server_support.h"

#include <stdexcept>

#include "server/replay.h"
#include "tests/support/test_support.h"

const Font& test_font() {
  static const Font font = [] {
    std::string error;
    auto f = parse_font(console_font_bytes(), "the console font", error);
    if (!f) throw std::runtime_error(error);
    return *f;
  }();
  return font;
}

std::string with_version(const std::string& recording) {
  const auto seed = recording.find("# seed ");
  const auto eol = recording.find('\n', seed);
  return recording.substr(0, eol + 1) + "# version " + verified_version() + "\n" +
         recording.substr(eol + 1);
}

std::string finished_played_game() {
  std::string keys = read_text_file(std::string(COIL_TEST_DATA) + "/golden/played.keys");
  keys = keys.substr(0, keys.find("# end"));
  return with_version(keys) + "# end 2000.000000000\n";
}
