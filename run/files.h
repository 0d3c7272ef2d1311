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

// --- Kept files shared between runs (the high-score table) ---

// The file that `path` names once its symbolic links are followed, also when the last one
// leads to no file yet; `path` itself when it is no link. False, with `error`, on a loop of
// links or a link that cannot be read.
bool follow_links(const std::string& path, std::string& target, std::string& error);

// An advisory lock on the file `path` (made, with its folders, when missing) for the runs that
// update the file beside it; readers take none, so they never wait. Held until it goes.
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();
  // Waits up to `wait_ms` for the lock; false, with `error`, when it cannot be had.
  bool take(const std::string& path, int wait_ms, std::string& error);

 private:
  int fd_ = -1;
};

// As write_file_atomically, for a file others may share: the new file gets the mode and, where
// the user may, the group of the file it replaces (a new file is private to the user).
bool replace_kept_file(const std::string& path, const std::string& text, std::string& error);
