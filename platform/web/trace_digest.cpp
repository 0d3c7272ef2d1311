// SPDX-License-Identifier: MIT
// The web page's trace digest, on the page's own SHA-256 (Nettle is not there).
#include "platform/trace_digest.h"

#include "platform/web/sha256.h"

struct TraceDigest::State {
  Sha256 sha;
};

TraceDigest::TraceDigest() : state_(std::make_unique<State>()) {}
TraceDigest::~TraceDigest() = default;

void TraceDigest::reset() { state_->sha = Sha256(); }

void TraceDigest::restore(const TraceDigest& from) { *state_ = *from.state_; }

std::unique_ptr<TraceDigest> TraceDigest::copy() const {
  auto c = std::make_unique<TraceDigest>();
  c->restore(*this);
  return c;
}

void TraceDigest::add(std::string_view line) {
  state_->sha.add(line);
  state_->sha.add("\n");
}

std::string TraceDigest::hex() const {
  Sha256 copy = state_->sha;  // finishing spends it
  return copy.hex();
}
