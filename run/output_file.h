// SPDX-License-Identifier: MIT
// One file a run writes (--record, --trace, --wav, --screenshot, --dump-screen, --video,
// --save). It is opened when the run starts, as a temporary file beside its target
// (run/temp_output.h), so a path that cannot be written
// fails before anything has happened and an existing file stays whole; when the run ends it is
// renamed over the target. "-" is standard output, written as the run goes. A target that
// exists and is not a regular file (a terminal, /dev/null, a pipe) is written in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "run/temp_output.h"

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // a file never finished is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the temporary file; on failure false, with `error` "cannot write PATH: reason".
  bool open(const std::string& path, std::string& error);
  bool is_open() const { return file_ != nullptr; }
  std::FILE* file() const { return file_; }
  const std::string& path() const { return path_; }
  bool is_stdout() const { return path_ == "-"; }
  // Whether the file can be rewound (the WAV header is filled in at the end).
  bool seekable() const { return seekable_; }

  // Writes and remembers the first failure and its reason; false once anything failed.
  bool write(const void* data, std::size_t size);
  // For writers that use file() directly: a write that failed, with errno as its reason.
  void note_failure();
  bool failed() const { return error_ != 0; }

  // Flushes, closes and renames the file over its target. False, with `error` naming the file
  // and the reason, if anything could not be written; the target is then left as it was.
  bool finish(std::string& error);
  // Closes and removes the temporary file: the target stays as it was.
  void discard();
  // Empties the file to write it again from its start (a run gone back to its start): only
  // a temporary file can be; a device, a pipe or standard output cannot.
  bool can_restart() const { return !file_ || temp_.fd() >= 0; }
  bool restart() { return restart_at(0); }
  // The same, keeping its first `bytes`.
  bool restart_at(std::uint64_t bytes);

 private:
  static constexpr std::size_t BUFFER_BYTES = std::size_t(1) << 20;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the file's, while it is open
  std::string path_;
  TempFile temp_;  // none when written in place
  bool seekable_ = false;
  int error_ = 0;
};

// "cannot write PATH: reason" ("standard output" for "-").
std::string write_error(const std::string& path, int err);

// Whether two output paths name the same file: the same text once resolved, both standard
// output, or one existing regular file reached through both.
bool same_output(const std::string& a, const std::string& b);
