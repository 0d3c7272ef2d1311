// SPDX-License-Identifier: MIT
// The parts of the web page that build natively: the trace digest and the stored high scores.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/high_score_store.h"
#include "platform/web/sha256.h"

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

TEST(StoredHighScores, RoundTripKeepsEveryField) {
  HighScores t;
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    HighScoreEntry& e = t.high_scores[std::size_t(i)];
    e.hs_ten_thousands = std::int16_t(100 - i);
    e.hs_units = std::int16_t(i == 0 ? -1 : 9999 - i);  // a wrapped word survives as it is
    e.hs_level = std::int16_t(i + 1);
    e.hs_initials = {std::uint8_t('A' + i), 0xE1, std::uint8_t(i == 3 ? 0 : ' '), 0};
  }
  auto back = parse_high_scores(format_high_scores(t));
  ASSERT_TRUE(back);
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    const HighScoreEntry &a = t.high_scores[std::size_t(i)], &b = back->high_scores[std::size_t(i)];
    EXPECT_EQ(a.hs_ten_thousands, b.hs_ten_thousands);
    EXPECT_EQ(a.hs_units, b.hs_units);
    EXPECT_EQ(a.hs_level, b.hs_level);
    EXPECT_EQ(a.hs_initials, b.hs_initials);
  }
}

TEST(StoredHighScores, DamagedOrForeignTextIsRefused) {
  const std::string good = format_high_scores(HighScores{});
  const std::string rows = good.substr(good.find('\n') + 1);
  const std::string cases[] = {
      "",
      "coilrunner high scores 2\n" + rows,                      // another version
      good.substr(0, good.size() - 8),                          // cut short
      good + "1 2 3 65 66 67\n",                                // a thirteenth row
      "coilrunner high scores 1\n40000 0 1 65 66 67\n" + rows,  // out of a word's range
      "coilrunner high scores 1\n0 0 1 65 66 300\n" + rows,     // not a character code
      "coilrunner high scores 1\nx 0 1 65 66 67\n" + rows,
  };
  for (const std::string& text : cases) EXPECT_FALSE(parse_high_scores(text)) << text;
}
