// SPDX-License-Identifier: MIT
// The SHA-256 of the trace's text (its lines, each with its newline), as `sha256sum` of the
// trace file. Natively Nettle computes it (platform/trace_digest.cpp); the web page, which
// cannot link Nettle, has its own (platform/web/trace_digest.cpp). The trace writer feeds it
// from its own thread and makes reading it wait for the lines written so far.
#pragma once

#include <cstddef>
#include <functional>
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
  // Adds bytes of the text as they are (TraceWriter adds each line with its newline).
  void add(std::string_view bytes);
  // The digest of everything added so far, in hexadecimal; adding may go on.
  std::string hex() const;
  // Starts again with nothing added.
  void reset();
  // The digest as it is now, to come back to with restore().
  std::unique_ptr<TraceDigest> copy() const {
    if (before_reading_) before_reading_();
    auto c = std::make_unique<TraceDigest>();
    c->restore(*this);
    return c;
  }
  void restore(const TraceDigest& from);
  // Called first whenever the digest is read, so that what is still on its way is in it (the
  // trace writer sets it to wait for its lines).
  void set_before_reading(std::function<void()> f) { before_reading_ = std::move(f); }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::function<void()> before_reading_;
};
