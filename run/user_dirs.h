// SPDX-License-Identifier: MIT
// Where the programs keep the player's files, after the desktop's base directory rules: the
// settings under $XDG_CONFIG_HOME, what they remember under $XDG_STATE_HOME, screenshots in the
// pictures folder named by user-dirs.dirs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

struct Options;

struct UserDirs {
  std::string home;         // empty when there is none
  std::string config_home;  // $XDG_CONFIG_HOME, else ~/.config
  std::string state_home;   // $XDG_STATE_HOME, else ~/.local/state
  std::string pictures;     // XDG_PICTURES_DIR from user-dirs.dirs, else ~/Pictures
};

// Looks a variable up in the environment; null when it is not set.
using EnvLookup = std::function<const char*(const char*)>;

// The folders for this user. HOME, else the password database, gives the home folder; a base
// directory variable that is empty or not an absolute path counts as unset.
UserDirs user_dirs(const EnvLookup& env);
UserDirs user_dirs();  // from the process environment

// XDG_PICTURES_DIR of a user-dirs.dirs text: "$HOME/..." or an absolute path in double quotes,
// with backslash escapes. The file is read as data, never run: any other form gives "".
std::string pictures_dir_from(std::string_view user_dirs_text, const std::string& home);

// The files and folders themselves; each is empty when the home folder is unknown.
std::string settings_path(const UserDirs& dirs);      // coilrunner/coilrunner.conf in the config
std::string high_scores_path(const UserDirs& dirs);   // coilrunner/high-scores in the state
std::string window_state_path(const UserDirs& dirs);  // coilrunner/window in the state
std::string saves_path(const UserDirs& dirs);         // coilrunner/saves in the state (F5, F9)

// The high-score file a run uses, or "" for a table kept in memory only: --scores FILE, none
// with --scores none, and without the option the default file in a window but none headless.
std::string scores_file(const Options& o, const UserDirs& dirs);

// The folder F12 writes into: --screenshot-dir, else the pictures folder's coilrunner folder
// (the window makes it when it is missing).
std::string screenshot_folder(const Options& o, const UserDirs& dirs);
