// SPDX-License-Identifier: MIT
// The one way a file is written: a new temporary file beside its target, created so that no
// link is followed and no existing file is taken over, written and synced through the
// descriptor that created it, and renamed into place. Its name is never opened again, so
// whoever can write the folder cannot turn the write towards another file.
#pragma once

#include <sys/types.h>

#include <string>

class TempFile {
 public:
  TempFile() = default;
  ~TempFile() { discard(); }  // a file never placed is removed
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates ".NAME.XXXXXX" in the target's folder with the mode the target has, or the one a
  // new file would get; false with the system's reason.
  bool create_beside(const std::string& target, std::string& error);
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // Writes all of `data`; false with the reason.
  bool write(const void* data, std::size_t size, std::string& error);
  // Syncs, closes and renames the file over `target`.
  bool replace(const std::string& target, std::string& error);
  // The same, but only onto a name that is free: an existing file is never replaced
  // (EEXIST in `err`, the file kept for another try).
  bool claim(const std::string& target, std::string& error, int* err = nullptr);
  // Closes and removes the file.
  void discard();

 private:
  bool settle(std::string& error);
  bool still_ours(std::string& error) const;
  int fd_ = -1;
  bool synced_ = false;
  std::string path_;
};

// The mode a new file gets under the process's umask.
mode_t new_file_mode();
