// SPDX-License-Identifier: MIT
#include "platform/trace_writer.h"

#include "platform/save_state.h"

TraceWriter::TraceWriter(const std::string& path) {
  if (path.empty()) return;
  file_ = path == "-" ? stdout : std::fopen(path.c_str(), "w");
  if (file_ && file_ != stdout) std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

TraceWriter::~TraceWriter() { close(); }

void TraceWriter::end_line() {
  if (digest_) digest_->add(next_);
  next_ += '\n';
  if (file_ && std::fwrite(next_.data(), 1, next_.size(), file_) != next_.size()) failed_ = true;
  next_.clear();
}

bool TraceWriter::close() {
  if (!file_) return !failed_;
  if (std::fflush(file_) != 0) failed_ = true;
  if (file_ != stdout && std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}
