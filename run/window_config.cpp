// SPDX-License-Identifier: MIT
#include "run/window_config.h"

#include <utility>

#include "core/art/emblem_art.h"
#include "run/pictures.h"
#include "run/window_state.h"

// Turns the parsed options and the user's folders into the settings the window runs with. Plain
// options are copied, with the "no" ones inverted, while file access is handed over as callbacks,
// so the window code needs no knowledge of paths or formats.
WindowConfig window_config(const Options& o, const UserDirs& dirs, std::string program) {
  WindowConfig c;
  c.program = std::move(program);
  c.scale = o.scale;
  c.fullscreen = o.fullscreen;
  c.aspect = !o.no_aspect;
  c.speed = o.speed;
  c.stop_after_ns = o.stop_after_ns;
  c.mute = o.mute;
  c.volume = o.volume;
  c.strict_keys = o.strict_keys;
  c.gamepad = !o.no_gamepad;
  c.pause_when_inactive = o.pause_when_inactive;
  // A geometry counts as handed over only when both sides are positive.
  if (o.window_w > 0 && o.window_h > 0)
    c.handed_over = WindowGeometry{o.window_w, o.window_h, o.window_x, o.window_y, o.fullscreen};
  // Without a home folder nothing is read or written.
  if (const std::string file = window_state_path(dirs); !file.empty()) {
    c.remembered = load_window_place(file);
    // The path is captured by value, as the callback outlives this block's string.
    c.remember = [file](const WindowGeometry& g, std::string& error) {
      return save_window_place(file, g, error);
    };
  }
  c.screenshot_folder = screenshot_folder(o, dirs);
  c.write_picture = [](const std::string& path, int w, int h, const std::uint32_t* pixels) {
    return write_png(path, w, h, pixels);
  };
  c.emblem = emblem_rows(EMBLEM_HALF_ART);
  return c;
}
