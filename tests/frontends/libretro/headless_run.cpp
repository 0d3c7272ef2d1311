// SPDX-License-Identifier: MIT
#include "frontends/libretro/headless_run.h"

#include <filesystem>
#include <stdexcept>

#include "core/pc/display.h"
#include "frontends/headless/headless_machine.h"
#include "run/bodies.h"
#include "run/font_file.h"
#include "run/wav_writer.h"
#include "support/test_support.h"

Shown headless_game(const KeyScript& script, std::uint64_t stop_ns) {
  std::string error;
  const auto font = load_font(find_console_font(), error);
  if (!font) throw std::runtime_error(error);
  HeadlessMachine m(script.keys, stop_ns, false);
  m.set_font(*font);
  m.set_tick_base(*script.seed);
  const std::string wav_path = temp_path("libretro-headless.wav");
  WavWriter wav(wav_path, Speaker::RATE);
  m.set_sound_sink(&wav);
  Options o;
  o.headless = true;
  o.stop_after_ns = stop_ns;
  o.scores = "none";
  std::vector<std::string> comments = script.comments;
  RunContext ctx{m, o, nullptr, "game", &comments};
  try {
    game_body(ctx);
  } catch (const RunEnded&) {
  }
  m.flush_sound();
  wav.close();
  Shown out;
  out.picture.resize(SCREEN_W * SCREEN_H);
  decode_screen(m.screen(), m.palette(), out.picture.data());
  out.sound = read_wav(wav_path);
  return out;
}

std::string fresh_dir(const std::string& name) {
  const std::string dir = temp_path(name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
