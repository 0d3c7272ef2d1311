// SPDX-License-Identifier: MIT
// Where the running program is, and what it was called: the title finds the game beside
// itself, and messages name the program as it was started.
#pragma once

#include <string>

// The name the program was started under (argv[0] without its folder), or `fallback`.
std::string program_name(const char* argv0, const char* fallback);

// The directory holding the running executable: from `self_link` (/proc/self/exe), else from
// argv[0] when it names a path (holds a slash); empty when neither tells.
std::string own_directory(const char* argv0, const char* self_link = "/proc/self/exe");
