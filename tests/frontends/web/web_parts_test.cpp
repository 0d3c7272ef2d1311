// SPDX-License-Identifier: MIT
// The part of the web page that builds natively: its SHA-256, under the trace digest.
#include <gtest/gtest.h>

#include <string>

#include "core/pc/sha256.h"

TEST(Sha256, KnownDigestsWhateverTheChunks) {
  struct Case {
    std::string text;
    const char* hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    // Whole, and in chunks that straddle the 64-byte blocks unevenly.
    for (std::size_t chunk :
         {c.text.size() + 1, std::size_t(1), std::size_t(63), std::size_t(65)}) {
      Sha256 h;
      for (std::size_t i = 0; i < c.text.size(); i += chunk)
        h.add(std::string_view(c.text).substr(i, chunk));
      EXPECT_EQ(h.hex(), c.hex) << c.text.size() << " bytes in chunks of " << chunk;
    }
  }
}
