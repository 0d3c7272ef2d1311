// SPDX-License-Identifier: MIT
// --trace: the game writes one JSON object a line; this keeps the file.
#pragma once

#include <cstdio>
#include <string>

class TraceWriter {
 public:
  explicit TraceWriter(const std::string& path);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  bool ok() const { return file_ != nullptr; }
  // The line being built; end_line writes it and empties it, keeping its memory for the next.
  std::string& next_line() { return next_; }
  void end_line();
  bool close();

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::string next_;
};
