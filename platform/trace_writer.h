// SPDX-License-Identifier: MIT
// --trace: the game writes one JSON object a line; this keeps the file.
#pragma once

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
  void restart() {
    out_.restart();
    next_.clear();
  }
  // Every line also goes into `digest` when set.
  void set_digest(TraceDigest* digest) { digest_ = digest; }

 private:
  OutputFile out_;
  std::string error_;
  std::string next_;
  TraceDigest* digest_ = nullptr;
};
