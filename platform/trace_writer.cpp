// SPDX-License-Identifier: MIT
#include "platform/trace_writer.h"

TraceWriter::TraceWriter(const std::string& path) { out_.open(path, error_); }

void TraceWriter::line(std::string_view text) {
  if (out_.write(text.data(), text.size())) out_.write("\n", 1);
}

bool TraceWriter::close() { return out_.finish(error_); }
