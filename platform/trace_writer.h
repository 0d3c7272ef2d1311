// SPDX-License-Identifier: MIT
// --trace: the game writes one JSON object a line; this keeps the file.
#pragma once

#include <cstdio>
#include <string>

class TraceDigest;

class TraceWriter {
 public:
  // An empty path keeps no file: the lines only go to the digest (save states).
  explicit TraceWriter(const std::string& path);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  bool ok() const { return file_ != nullptr; }
  // The line being built; end_line writes it and empties it, keeping its memory for the next.
  std::string& next_line() { return next_; }
  void end_line();
  bool close();
  // Every line also goes into `digest` when set.
  void set_digest(TraceDigest* digest) { digest_ = digest; }

 private:
  TraceDigest* digest_ = nullptr;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::string next_;
};
