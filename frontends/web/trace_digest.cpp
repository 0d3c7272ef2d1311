// SPDX-License-Identifier: MIT
// The web page's trace digest, on the page's own SHA-256 (Nettle is not there).
#include "core/pc/trace_digest.h"

#include "core/pc/sha256.h"

struct TraceDigest::State {
  Sha256 sha;
};

TraceDigest::TraceDigest() : state_(std::make_unique<State>()) {}
TraceDigest::~TraceDigest() = default;

void TraceDigest::add(std::string_view bytes) { state_->sha.add(bytes); }

void TraceDigest::reset() { state_->sha = Sha256(); }

void TraceDigest::restore(const TraceDigest& from) { *state_ = *from.state_; }

std::string TraceDigest::hex() const {
  if (before_reading_) before_reading_();
  Sha256 copy = state_->sha;  // finishing spends it
  return copy.hex();
}
