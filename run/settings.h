// SPDX-License-Identifier: MIT
// The settings file: the window, sound and keyboard options a player wants at every start,
// read before the command line, which wins over it.
#pragma once

#include <string>
#include <string_view>

#include "run/options.h"

// Applies the settings in `text` to `o`. Lines are "name = value", or "name" alone for a
// switch, with an option's long name; blank lines and lines starting with '#' are comments; a
// leading "~/" in a file or folder value stands for `home`. An unknown name or a bad value
// stops at that line: `error` names `file` and the line.
bool apply_settings(std::string_view text, const std::string& file, const std::string& home,
                    const ProgramInfo& info, Options& o, std::string& error);

// The options a program runs with: the settings file at `settings_file` (when there is one,
// and neither --headless nor --no-config is given, nor --help or --version), then argv.
bool read_options(int argc, const char* const* argv, const ProgramInfo& info,
                  const std::string& settings_file, const std::string& home, Options& out,
                  std::string& error);
