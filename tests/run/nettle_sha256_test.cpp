// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "core/pc/trace_digest.h"
#include "run/nettle_sha256.h"

namespace {

// The programs' digest and the core's own agree over every way a text can fall into blocks.
TEST(NettleSha256, AgreesWithTheCoresOwn) {
  TraceDigest nettle(nettle_sha256()), own;
  std::string text;
  for (int n = 0; n < 300; ++n) {
    const std::string piece(std::size_t(n % 131), char('a' + n % 26));
    nettle.add(piece);
    own.add(piece);
    ASSERT_EQ(nettle.hex(), own.hex()) << n;
  }
  auto copy = nettle.copy();
  nettle.reset();
  EXPECT_EQ(nettle.hex(), TraceDigest().hex());
  EXPECT_EQ(copy->hex(), own.hex());
}

}  // namespace
