// SPDX-License-Identifier: MIT
#include "run/nettle_sha256.h"

#include <nettle/sha2.h>

#include <cstdint>

// Wraps Nettle's SHA-256 context as a Sha256Stream. Bytes go in through add in pieces of any size,
// and hex gives the digest so far without ending the stream. clone copies the context, so the two
// streams then go on independently.
static_assert(2 * SHA256_DIGEST_SIZE == TraceDigest::HEX_DIGITS);

namespace {

class NettleSha256 : public Sha256Stream {
 public:
  NettleSha256() { sha256_init(&ctx_); }
  void add(std::string_view bytes) override {
    sha256_update(&ctx_, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  }
  std::string hex() const override {
    sha256_ctx copy = ctx_;  // digesting resets the state
    std::uint8_t d[SHA256_DIGEST_SIZE];
    sha256_digest(&copy, sizeof d, d);
    constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : d) {
      // High digit first: byte 0xA7 gives 'a', then '7'.
      out += HEX[b >> 4];
      out += HEX[b & 15];
    }
    return out;
  }
  std::unique_ptr<Sha256Stream> clone() const override {
    return std::make_unique<NettleSha256>(*this);
  }

 private:
  sha256_ctx ctx_;
};

}  // namespace

std::unique_ptr<Sha256Stream> nettle_sha256() { return std::make_unique<NettleSha256>(); }
