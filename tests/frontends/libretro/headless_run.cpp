// SPDX-License-Identifier: MIT
#include "frontends/libretro/headless_run.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/pc/display.h"
#include "frontends/headless/headless_machine.h"
#include "run/bodies.h"
#include "run/font_file.h"
#include "run/wav_writer.h"
#include "support/test_support.h"

namespace {

// A headless machine with the console font, the script's keys and seed, stopping at `stop_ns`.
std::unique_ptr<HeadlessMachine> machine_for(const KeyScript& script, std::uint64_t stop_ns) {
  std::string error;
  const auto font = load_font(find_console_font(), error);
  // A font that fails to load throws with the loader's message, so a test stops here instead of
  // comparing pictures drawn without it.
  if (!font) throw std::runtime_error(error);
  auto m = std::make_unique<HeadlessMachine>(script.keys, stop_ns, false);
  m->set_font(*font);
  // The seed is dereferenced unchecked: the script must carry one.
  m->set_tick_base(*script.seed);
  return m;
}

std::vector<std::uint32_t> picture_of(const Machine& m) {
  // One 32-bit value per pixel, row after row, sized before decode_screen writes through the raw
  // pointer.
  std::vector<std::uint32_t> picture(SCREEN_W * SCREEN_H);
  decode_screen(m.screen(), m.palette(), picture.data());
  return picture;
}

Options headless_until(std::uint64_t stop_ns) {
  Options o;
  o.headless = true;
  o.stop_after_ns = stop_ns;
  return o;
}

}  // namespace

Shown headless_game(const KeyScript& script, std::uint64_t stop_ns) {
  auto m = machine_for(script, stop_ns);
  const std::string wav_path = temp_path("libretro-headless.wav");
  WavWriter wav(wav_path, Speaker::RATE);
  m->set_sound_sink(&wav);
  Options o = headless_until(stop_ns);
  o.scores = "none";
  std::vector<std::string> comments = script.comments;
  RunContext ctx{*m, o, nullptr, "game", &comments};
  // RunEnded counts as a normal end; the machine outlives the throw, so its screen and sound can
  // still be read below.
  try {
    game_body(ctx);
  } catch (const RunEnded&) {
  }
  // Sound still held by the machine has to reach the writer before the file is closed, and the
  // file is read back only after that.
  m->flush_sound();
  wav.close();
  return {picture_of(*m), read_wav(wav_path)};
}

std::vector<std::uint32_t> headless_title(const KeyScript& script, std::uint64_t stop_ns) {
  auto m = machine_for(script, stop_ns);
  Options o = headless_until(stop_ns);
  o.game = "game";
  RunContext ctx{*m, o, nullptr, "title", &script.comments};
  try {
    title_body(ctx);
  } catch (const RunEnded&) {
  } catch (const StartProgram&) {
  }
  return picture_of(*m);
}

std::string fresh_dir(const std::string& name) {
  const std::string dir = temp_path(name);
  // Whatever an earlier run left under this name is deleted; a folder that does not exist yet is
  // no error.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
