// SPDX-License-Identifier: MIT
// The SHA-256 of the trace lines (each with its newline), as `sha256sum` of the trace file.
// Natively Nettle computes it (platform/save_state.cpp); the web page, which cannot link
// Nettle, has its own (platform/web/trace_digest.cpp).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class TraceDigest {
 public:
  // The digest's length in hexadecimal digits.
  static constexpr std::size_t HEX_DIGITS = 64;

  TraceDigest();
  ~TraceDigest();
  TraceDigest(const TraceDigest&) = delete;
  TraceDigest& operator=(const TraceDigest&) = delete;
  void add(std::string_view line);
  // Starts again with nothing added.
  void reset();
  // The digest as it is now, to come back to with restore().
  std::unique_ptr<TraceDigest> copy() const;
  void restore(const TraceDigest& from);
  // The digest of what was added so far, in hexadecimal; adding may go on.
  std::string hex() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
