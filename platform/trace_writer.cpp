// SPDX-License-Identifier: MIT
#include "platform/trace_writer.h"

#include "platform/save_state.h"

// Each finished line goes to the digest, if set, without its newline, then to the file, if open,
// with it.
TraceWriter::TraceWriter(const std::string& path) {
  if (!path.empty()) out_.open(path, error_);
}

void TraceWriter::end_line() {
  if (digest_) digest_->add(next_);
  next_ += '\n';
  if (out_.is_open()) out_.write(next_.data(), next_.size());
  ++lines_;
  bytes_ += next_.size();
  next_.clear();
}

void TraceWriter::restart_at(std::uint64_t lines, std::uint64_t bytes) {
  out_.restart_at(bytes);
  next_.clear();
  // skip_line counts the passed-over lines again but not their bytes, so only bytes_ starts at the
  // cut.
  lines_ = 0;
  bytes_ = bytes;
  skip_ = lines;
}

bool TraceWriter::close() {
  if (!out_.is_open()) return error_.empty();
  return out_.finish(error_);
}
