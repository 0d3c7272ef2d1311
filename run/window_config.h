// SPDX-License-Identifier: MIT
// The window machine's configuration, filled in from the options: the window remembered in
// its file, the screenshot folder, the PNG writer and the title's emblem for the icon.
#pragma once

#include <string>

#include "frontends/sdl/window_config.h"
#include "run/options.h"
#include "run/user_dirs.h"

WindowConfig window_config(const Options& o, const UserDirs& dirs, std::string program);
