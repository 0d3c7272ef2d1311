// SPDX-License-Identifier: MIT
// --trace: the game writes one JSON object a line; this keeps the file.
#pragma once

#include <string>
#include <string_view>

#include "platform/output_file.h"

class TraceWriter {
 public:
  explicit TraceWriter(const std::string& path);
  ~TraceWriter() { close(); }
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  bool ok() const { return out_.is_open(); }
  // Why the file could not be opened or finished.
  const std::string& error() const { return error_; }
  void line(std::string_view text);
  // Finishes the file (renames it over its target); false if anything could not be written.
  bool close();
  // Leaves the target as it was.
  void discard() { out_.discard(); }

 private:
  OutputFile out_;
  std::string error_;
};
