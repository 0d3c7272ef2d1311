// SPDX-License-Identifier: MIT
// Every file a run reads (key scripts, saves, the font, the settings, the remembered window,
// the high-score table) is read by one set of rules, and the small files the programs keep
// between runs are written so that a crash or a full disk never leaves half a file behind.
#pragma once

#include <cstddef>
#include <string>

enum class ReadResult { ok, missing, failed };

// How an input is read.
struct InputRules {
  // What the file is, for messages ("key script"); empty for just its path.
  std::string what;
  // More than this many bytes is refused.
  std::size_t limit = std::size_t(1) << 20;
  // "-" is standard input, which may be any stream the player gives.
  bool standard_input = false;
  // A text: a leading UTF-8 byte-order mark is dropped.
  bool text = false;
};

// Opens `path` for reading without ever blocking in the open (a FIFO), and keeps it only if it
// is a regular file ("-" when the rules allow: standard input, of any kind). The descriptor,
// blocking again, or -1 with `error`; `missing` is set when the file is not there.
int open_input(const std::string& path, const InputRules& rules, std::string& error,
               bool* missing = nullptr);

// Reads the whole file within `rules`. A file that is not there is `missing`; one that cannot
// be read, is no regular file or is larger than the limit is `failed`, with `error` as
// "cannot read WHAT PATH: reason" or "WHAT PATH is larger than LIMIT".
ReadResult read_input(const std::string& path, const InputRules& rules, std::string& text,
                      std::string& error);

// The same for a file read as it is, named only by its path.
ReadResult read_small_file(const std::string& path, std::string& text, std::string& error,
                           std::size_t limit = 1 << 20);

// "1 MiB", "4 KiB", "100 bytes".
std::string size_text(std::size_t bytes);

// Writes `text` to a new file beside `path` and renames it over `path`, making the folders on
// the way when they are missing. Either the old file or the complete new one is there.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& error);
