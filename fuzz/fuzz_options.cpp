// SPDX-License-Identifier: MIT
// The option parser on any command line (arguments split at NUL bytes; the first byte picks
// the program): it accepts, or gives one line naming what was wrong.
#include <cstdint>
#include <string>
#include <vector>

#include "run/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr ProgramInfo GAME = {"game", "", true, false, nullptr};
  static constexpr ProgramInfo TITLE = {"title", "", false, true, nullptr};
  const ProgramInfo& info = data[0] & 1 ? TITLE : GAME;
  std::vector<std::string> args = {"prog"};
  std::string arg;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += char(data[i]);
    }
  }
  args.push_back(arg);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Options o;
  std::string error;
  if (parse_options(int(argv.size()), argv.data(), info, o, error)) {
    if (o.volume < 0 || o.volume > 100 || o.scale < 0 || o.scale > 16) __builtin_trap();
    if (!(o.speed >= 0.1 && o.speed <= 100)) __builtin_trap();
    (void)passed_on_options(o);
    (void)options_help(info);
  } else if (error.empty() || error.find('\n') != std::string::npos) {
    __builtin_trap();
  }
  return 0;
}
