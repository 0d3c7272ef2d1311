// SPDX-License-Identifier: MIT
// --trace: the file the trace writer's lines go to.
#pragma once

#include <string>

#include "core/pc/trace_writer.h"
#include "run/output_file.h"

class TraceFile : public TraceOutput {
 public:
  explicit TraceFile(const std::string& path) { out_.open(path, error_); }
  bool ok() const { return out_.is_open(); }
  // Why the file could not be opened.
  const std::string& error() const { return error_; }

  void write(const char* data, std::size_t size) override { out_.write(data, size); }
  bool can_restart() const override { return out_.can_restart(); }
  void restart_at(std::uint64_t bytes) override { out_.restart_at(bytes); }
  bool finish(std::string& error) override { return out_.finish(error); }
  void discard() override { out_.discard(); }

 private:
  OutputFile out_;
  std::string error_;
};
