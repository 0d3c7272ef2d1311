// SPDX-License-Identifier: MIT
// The native trace digest: Nettle's SHA-256, which runs on the CPU's SHA instructions where it
// has them (Debian's Nettle picks them at run time).
#include <nettle/sha2.h>

#include <cstdint>

#include "core/pc/trace_digest.h"

static_assert(2 * SHA256_DIGEST_SIZE == TraceDigest::HEX_DIGITS);

struct TraceDigest::State {
  sha256_ctx ctx;
};

TraceDigest::TraceDigest() : state_(std::make_unique<State>()) { sha256_init(&state_->ctx); }
TraceDigest::~TraceDigest() = default;

void TraceDigest::add(std::string_view bytes) {
  sha256_update(&state_->ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

void TraceDigest::reset() { sha256_init(&state_->ctx); }

void TraceDigest::restore(const TraceDigest& from) { *state_ = *from.state_; }

std::string TraceDigest::hex() const {
  if (before_reading_) before_reading_();
  sha256_ctx copy = state_->ctx;  // digesting resets the state
  std::uint8_t d[SHA256_DIGEST_SIZE];
  sha256_digest(&copy, sizeof d, d);
  constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : d) {
    out += HEX[b >> 4];
    out += HEX[b & 15];
  }
  return out;
}
