// SPDX-License-Identifier: MIT
// --trace: the game writes one JSON object a line; this keeps the file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/output_file.h"

class TraceDigest;

class TraceWriter {
 public:
  // An empty path keeps no file: the lines only go to the digest (save states).
  explicit TraceWriter(const std::string& path);
  ~TraceWriter() { close(); }
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  bool ok() const { return out_.is_open(); }
  // Why the file could not be opened or finished.
  const std::string& error() const { return error_; }
  // The line being built; end_line writes it and empties it, keeping its memory for the next.
  std::string& next_line() { return next_; }
  void end_line();
  // Finishes the file (renames it over its target); false if anything could not be written.
  bool close();
  // Leaves the target as it was.
  void discard() { out_.discard(); }
  // Writes the trace again from its start.
  bool can_restart() const { return out_.can_restart(); }
  void restart() { restart_at(0, 0); }
  // Lines and bytes written so far.
  std::uint64_t lines() const { return lines_; }
  std::uint64_t bytes() const { return bytes_; }
  // Goes back to where `lines` lines and `bytes` bytes had been written (a run gone back to its
  // start, replaying what it wrote): the file is cut there, and the next `lines` lines are the
  // same again, so the program passes them over (skip_line) instead of making them.
  void restart_at(std::uint64_t lines, std::uint64_t bytes);
  bool skipping() const { return skip_ > 0; }
  void skip_line() {
    --skip_;
    ++lines_;
  }
  // Every line also goes into `digest` when set.
  void set_digest(TraceDigest* digest) { digest_ = digest; }

 private:
  OutputFile out_;
  std::string error_;
  std::string next_;
  TraceDigest* digest_ = nullptr;
  std::uint64_t lines_ = 0, bytes_ = 0, skip_ = 0;
};
