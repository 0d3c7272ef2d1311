// SPDX-License-Identifier: MIT
// --trace: the game writes one JSON object a line; this keeps the file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class TraceWriter {
 public:
  explicit TraceWriter(const std::string& path);
  // Writes to a stream already open (the web page's digest), and closes it at the end.
  explicit TraceWriter(std::FILE* file) : file_(file) {}
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  bool ok() const { return file_ != nullptr; }
  void line(std::string_view text);
  bool close();

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};
