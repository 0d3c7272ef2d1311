// SPDX-License-Identifier: MIT
// The SHA-256 of the trace's text (its lines, each with its newline), as `sha256sum` of the
// trace file. It runs on the core's own SHA-256 (core/pc/sha256) unless given another: the run
// gives it Nettle's, which uses the CPU's SHA instructions and is several times faster. The
// trace writer feeds it from its own thread and makes reading it wait for the lines written so
// far.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A SHA-256 over a stream of bytes.
class Sha256Stream {
 public:
  virtual ~Sha256Stream() = default;
  virtual void add(std::string_view bytes) = 0;
  // The digest of everything added so far, in hexadecimal; adding may go on.
  virtual std::string hex() const = 0;
  virtual std::unique_ptr<Sha256Stream> clone() const = 0;
};

// The core's own SHA-256 as a stream.
std::unique_ptr<Sha256Stream> own_sha256();

class TraceDigest {
 public:
  // The digest's length in hexadecimal digits.
  static constexpr std::size_t HEX_DIGITS = 64;

  // `sha` makes the digest; by default the core's own, and every copy is made the same way.
  explicit TraceDigest(std::unique_ptr<Sha256Stream> sha = own_sha256());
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
    return std::make_unique<TraceDigest>(sha_->clone());
  }
  void restore(const TraceDigest& from);
  // Called first whenever the digest is read, so that what is still on its way is in it (the
  // trace writer sets it to wait for its lines).
  void set_before_reading(std::function<void()> f) { before_reading_ = std::move(f); }

 private:
  std::unique_ptr<Sha256Stream> sha_, fresh_;  // fresh_: nothing added, for reset()
  std::function<void()> before_reading_;
};
