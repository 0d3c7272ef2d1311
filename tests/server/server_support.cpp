// SPDX-License-Identifier: MIT
#include "tests/server/server_support.h"

#include <stdexcept>

#include "core/pc/key_script.h"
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
  std::string out(recording, 0, eol + 1);
  out.append("# version ").append(verified_version()).append("\n");
  out.append(recording, eol + 1);
  return out;
}

std::string finished_played_game() {
  std::string keys = read_text_file(COIL_TEST_DATA "/golden/played.keys");
  keys.resize(keys.find("# end"));
  std::string out = with_version(keys);
  out.append("# end 2000.000000000\n");
  return out;
}

std::string with_initials(const std::string& recording, const std::string& initials) {
  std::string error;
  auto game = verify_recording(recording, test_font(), ReplayLimits{}, error);
  if (!game) throw std::runtime_error(error);
  // The prompt comes a little after the game over and waits some seconds for them.
  std::string keys = recording.substr(0, recording.find("# end"));
  std::uint64_t t = game->over_ns + 5'000'000'000ULL;
  for (char c : initials) {
    keys += format_seconds(t) + " " + key_name(std::uint8_t(c)) + "\n";
    t += 200'000'000;
  }
  return keys + "# end 2000.000000000\n";
}
