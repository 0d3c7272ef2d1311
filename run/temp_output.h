// SPDX-License-Identifier: MIT
// An output is written to a temporary file beside its target and renamed over it at the end,
// so a run that fails leaves an existing file as it was and nobody reads half a file.
#pragma once

#include <string>

// Creates an empty temporary file in the target's folder and returns its path; empty with
// `error` (the system's reason) when the folder cannot take it.
std::string temporary_beside(const std::string& target, std::string& error);

// Renames the finished temporary file over the target; on failure removes it and says why.
bool move_into_place(const std::string& temporary, const std::string& target, std::string& error);

// Writes `text` into an existing file (a temporary one); false with the reason.
bool write_whole_file(const std::string& path, const std::string& text, std::string& error);

// Small files written whole that way: write_file_atomically in platform/files.h.
