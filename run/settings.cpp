// SPDX-License-Identifier: MIT
#include "run/settings.h"

#include <algorithm>
#include <array>

#include "core/pc/text.h"
#include "run/files.h"

namespace {

// The options a settings file may set: those of the window, the sound and the keyboard.
constexpr std::array<std::string_view, 12> SETTINGS = {
    "scale", "fullscreen", "no-aspect",           "mute",   "volume",         "strict-keys",
    "font",  "speed",      "pause-when-inactive", "scores", "screenshot-dir", "no-gamepad"};
constexpr std::array<std::string_view, 3> PATH_SETTINGS = {"font", "scores", "screenshot-dir"};

bool known(std::string_view name) {
  return std::find(SETTINGS.begin(), SETTINGS.end(), name) != SETTINGS.end();
}

// The option parser's message speaks of "--name"; in the file it is "name".
std::string as_setting(std::string message, const std::string& name) {
  const std::string flag = "--" + name;
  for (std::size_t at = message.find(flag); at != std::string::npos; at = message.find(flag, at))
    message.erase(at, 2);
  return message;
}

}  // namespace

bool apply_settings(std::string_view text, const std::string& file, const std::string& home,
                    const ProgramInfo& info, Options& o, std::string& error) {
  int line_no = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++line_no;
    if (line.empty() || line.front() == '#') continue;
    const std::string where = file + ": line " + std::to_string(line_no) + ": ";

    std::size_t eq = line.find('=');
    const std::string name(trim(line.substr(0, eq)));
    if (!known(name)) {
      error = where + "unknown setting '" + name + "'";
      return false;
    }
    std::string arg = "--" + name;
    if (eq != std::string_view::npos) {
      std::string value(trim(line.substr(eq + 1)));
      const bool is_path =
          std::find(PATH_SETTINGS.begin(), PATH_SETTINGS.end(), name) != PATH_SETTINGS.end();
      if (is_path && !home.empty() && value.rfind("~/", 0) == 0) value = home + value.substr(1);
      arg += "=" + value;
    }
    const char* argv[] = {info.name, arg.c_str()};
    std::string why;
    if (!parse_options(2, argv, info, o, why)) {
      error = where + as_setting(why, name);
      return false;
    }
  }
  return true;
}

bool read_options(int argc, const char* const* argv, const ProgramInfo& info,
                  const std::string& settings_file, const std::string& home, Options& out,
                  std::string& error) {
  Options given;
  if (!parse_options(argc, argv, info, given, error)) return false;
  if (given.help || given.version || given.headless || given.no_config || settings_file.empty()) {
    out = given;
    return true;
  }
  std::string text;
  switch (read_small_file(settings_file, text, error)) {
    case ReadResult::missing: out = given; return true;
    case ReadResult::failed: error = "cannot read the settings: " + error; return false;
    case ReadResult::ok: break;
  }
  Options o;
  if (!apply_settings(text, settings_file, home, info, o, error)) return false;
  if (!parse_options(argc, argv, info, o, error)) return false;
  out = o;
  return true;
}
