// SPDX-License-Identifier: MIT
// The small files the programs keep between runs (high scores, the window's place): read whole,
// and written so that a crash or a full disk never leaves half a file behind.
#pragma once

#include <string>

enum class ReadResult { ok, missing, failed };

// Reads the whole file into `text`. A file that is not there is `missing`; one that cannot be
// read, is no regular file or is larger than `limit` bytes is `failed`, with `error` saying why.
ReadResult read_small_file(const std::string& path, std::string& text, std::string& error,
                           std::size_t limit = 1 << 20);

// Writes `text` to a new file beside `path` and renames it over `path`, making the folders on
// the way when they are missing. Either the old file or the complete new one is there.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& error);
