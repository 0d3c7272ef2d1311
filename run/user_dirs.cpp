// SPDX-License-Identifier: MIT
#include "run/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/pc/text.h"
#include "run/files.h"
#include "run/options.h"

namespace {

// Works out the user's folders and the paths of the program's own files under them. The home
// folder is found first, because the other defaults are built on it, and the config folder before
// the pictures folder, which is looked up in a file there. An empty string stands for a folder
// that is not known, and it carries through to the paths made from it.
constexpr const char* APP = "/coilrunner";

// A base directory from the environment, when it is set to an absolute path.
std::string absolute_var(const EnvLookup& env, const char* name) {
  const char* v = env(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

// Without the test, an empty base would turn "/.config" into a folder at the root.
std::string under(const std::string& base, const char* rest) {
  return base.empty() ? std::string() : base + rest;
}

}  // namespace

std::string pictures_dir_from(std::string_view text, const std::string& home) {
  std::string found;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    // The text moves on before any check, so each continue below goes to the next line.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    constexpr std::string_view KEY = "XDG_PICTURES_DIR";
    if (line.substr(0, KEY.size()) != KEY) continue;
    line = trim(line.substr(KEY.size()));
    // A longer name such as XDG_PICTURES_DIR_OLD passes the prefix test but stops here, at its
    // '_'.
    if (line.empty() || line.front() != '=') continue;
    line = trim(line.substr(1));
    // A lone quote is both front and back; the size test keeps it from counting as a pair.
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    line = line.substr(1, line.size() - 2);
    std::string value;
    bool ok = true;
    for (std::size_t i = 0; i < line.size() && ok; ++i) {
      char c = line[i];
      if (c == '\\') {
        // A backslash takes the next character as it is; one at the end has nothing to take, and
        // the line is dropped.
        ok = i + 1 < line.size();
        if (ok) value += line[++i];
      } else {
        ok = c != '"' && c != '`';
        value += c;
      }
    }
    if (!ok) continue;
    // "$HOME" is the only variable the format knows; any other '$' is taken for no path.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      // With home "/home/u", "$HOME/Pics" becomes "/home/u/Pics"; "$HOMES/Pics" is left alone and
      // falls to the '$' test below.
      value = home + value.substr(5);
    }
    if (value.empty() || value[0] != '/' || value.find('$') != std::string::npos) continue;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    found = value;  // the last line counts, as when a shell reads the file
  }
  return found;
}

UserDirs user_dirs(const EnvLookup& env) {
  UserDirs d;
  d.home = absolute_var(env, "HOME");
  if (d.home.empty()) {
    // The password database stands in when HOME is unset or not absolute.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
      d.home = pw->pw_dir;
  }
  d.config_home = absolute_var(env, "XDG_CONFIG_HOME");
  if (d.config_home.empty()) d.config_home = under(d.home, "/.config");
  d.state_home = absolute_var(env, "XDG_STATE_HOME");
  if (d.state_home.empty()) d.state_home = under(d.home, "/.local/state");
  if (!d.config_home.empty()) {
    std::string text, error;
    // A file that is missing or cannot be read is no failure: pictures stays empty and gets the
    // default below.
    if (read_small_file(d.config_home + "/user-dirs.dirs", text, error) == ReadResult::ok)
      d.pictures = pictures_dir_from(text, d.home);
  }
  // A pictures folder that is the home folder itself means the user has none.
  if (d.pictures.empty() || d.pictures == d.home) d.pictures = under(d.home, "/Pictures");
  return d;
}

UserDirs user_dirs() {
  return user_dirs([](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}

std::string settings_path(const UserDirs& d) {
  return under(d.config_home, "/coilrunner/coilrunner.conf");
}
std::string high_scores_path(const UserDirs& d) {
  return under(d.state_home, "/coilrunner/high-scores");
}
std::string window_state_path(const UserDirs& d) {
  return under(d.state_home, "/coilrunner/window");
}
std::string saves_path(const UserDirs& d) { return under(d.state_home, "/coilrunner/saves"); }

// A path given by name holds for a headless run too; only the default is withheld there.
std::string scores_file(const Options& o, const UserDirs& dirs) {
  if (o.scores == "none") return "";
  if (!o.scores.empty()) return o.scores;
  return o.headless ? "" : high_scores_path(dirs);
}

std::string screenshot_folder(const Options& o, const UserDirs& dirs) {
  if (!o.screenshot_dir.empty()) return o.screenshot_dir;
  return under(dirs.pictures, APP);
}
