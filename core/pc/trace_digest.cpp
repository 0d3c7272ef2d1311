// SPDX-License-Identifier: MIT
#include "core/pc/trace_digest.h"

#include "core/pc/sha256.h"

namespace {

// Keeps a running hash behind a replaceable stream, and relies on clones to rewind it or read it
// midway.
class OwnSha256 : public Sha256Stream {
 public:
  void add(std::string_view bytes) override { sha_.add(bytes); }
  std::string hex() const override {
    Sha256 copy = sha_;  // finishing spends it
    return copy.hex();
  }
  std::unique_ptr<Sha256Stream> clone() const override {
    return std::make_unique<OwnSha256>(*this);
  }

 private:
  Sha256 sha_;
};

}  // namespace

std::unique_ptr<Sha256Stream> own_sha256() { return std::make_unique<OwnSha256>(); }

// `sha` must be non-null and still empty, or reset() would bring its earlier bytes back; sha_ is
// declared first, so it is set before being cloned.
TraceDigest::TraceDigest(std::unique_ptr<Sha256Stream> sha)
    : sha_(std::move(sha)), fresh_(sha_->clone()) {}
TraceDigest::~TraceDigest() = default;

void TraceDigest::add(std::string_view bytes) { sha_->add(bytes); }

void TraceDigest::reset() { sha_ = fresh_->clone(); }

// Cloning leaves `from` untouched, so it can be restored from again.
void TraceDigest::restore(const TraceDigest& from) { sha_ = from.sha_->clone(); }

std::string TraceDigest::hex() const {
  if (before_reading_) before_reading_();
  return sha_->hex();
}
