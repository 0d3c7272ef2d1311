// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/pc/key_script.h"
#include "support/test_support.h"

namespace {

// Checks the path from key script text to keys read by a program. The first tests parse "SECONDS
// KEY" lines into nanosecond times and key values, then turn those values into byte codes. The
// later ones hand such timed keys to a test machine whose clock moves when it is charged or when a
// read has to wait. The last records keys on their way into the machine's buffer, in the same time
// and key form a script yields.
TEST(KeyScript, ReadsTimesKeysNamesAndComments) {
  std::string error;
  auto s = parse_key_script(
      "# a comment\n"
      "\n"
      "0 a\n"
      "1.5 esc\r\n"
      "  2.000000001\tspace\n"
      "3 #200\n"
      "3 #\n"
      "4 up\n"
      "# seed 4242\n"
      "5 +\n",
      error);
  ASSERT_TRUE(s) << error;
  // Ten lines give seven keys: the comment, the blank line and the seed line add none.
  ASSERT_EQ(s->keys.size(), 7u);
  EXPECT_EQ(s->keys[0].t_ns, 0u);
  EXPECT_EQ(s->keys[0].key, 'a');
  EXPECT_EQ(s->keys[1].t_ns, 1'500'000'000u);
  EXPECT_EQ(s->keys[1].key, 27);
  EXPECT_EQ(s->keys[2].t_ns, 2'000'000'001u);
  EXPECT_EQ(s->keys[2].key, ' ');
  // A hash with digits after it is a numeric code, while a hash alone is the character itself.
  EXPECT_EQ(s->keys[3].key, 200);
  EXPECT_EQ(s->keys[4].key, '#');
  EXPECT_EQ(s->keys[5].key, int(SpecialKey::up));
  EXPECT_EQ(s->keys[6].key, '+');
  EXPECT_EQ(s->seed, 4242);
}

TEST(KeyScript, BadLinesAreErrorsNamingTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"0 a\n1 bogus\n", "line 2: unknown key 'bogus'"},
      {"x a\n", "line 1: bad time 'x'"},
      {"1.2.3 a\n", "line 1: bad time '1.2.3'"},
      {"-1 a\n", "line 1: bad time '-1'"},
      {"0.0000000001 a\n", "line 1: bad time '0.0000000001'"},
      {"1 a\n0.5 b\n", "line 2: time goes backwards"},
      {"1\n", "line 1: expected 'SECONDS KEY'"},
      {"1 a b\n", "line 1: expected 'SECONDS KEY'"},
      {"\n\n1 #256\n", "line 3: unknown key '#256'"},
      {"1 #1x\n", "line 1: unknown key '#1x'"},
      {"# seed 70000\n", "line 1: bad seed '70000'"},
      {"1 é\n", "line 1: unknown key 'é'"},
      // Whole seconds are read exactly: a time that would wrap the nanosecond count round.
      {"18446744074 a\n", "line 1: time '18446744074' is past 1000000000 s"},
      {"1 a\n18446744074 a\n", "line 2: time '18446744074' is past 1000000000 s"},
      {"1000000000.000000001 a\n", "line 1: time '1000000000.000000001' is past 1000000000 s"},
      // Control bytes are shown escaped, not sent to the terminal.
      {"1 \x1b[2J\n", "line 1: unknown key '\\x1B[2J'"},
      {"1 \xFF\n", "line 1: unknown key '\\xFF'"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a message left by the previous one cannot satisfy the
    // comparison.
    std::string error;
    EXPECT_FALSE(parse_key_script(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(KeyScript, AByteOrderMarkAndTheLatestTimeAreAccepted) {
  std::string error;
  auto s = parse_key_script(
      "\xEF\xBB\xBF"
      "1 a\n1000000000 b\n",
      error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->keys.size(), 2u);
  EXPECT_EQ(s->keys[0].t_ns, 1'000'000'000u);
  // The limit itself is accepted: 10^9 s is 10^18 ns, which fits in 64 bits.
  EXPECT_EQ(s->keys[1].t_ns, 1'000'000'000'000'000'000u);
}

TEST(KeyScript, EveryCodeSurvivesTheRecordedForm) {
  for (int code = 0; code < 256; ++code) {
    std::string error;
    auto s = parse_key_script("0.25 " + key_name(std::uint8_t(code)) + "\n", error);
    // Stops at the first code that fails to parse, since the lines below dereference the result.
    ASSERT_TRUE(s) << code << ": " << error;
    ASSERT_EQ(s->keys.size(), 1u);
    EXPECT_EQ(key_code(s->keys[0].key, false), code);
  }
  // The fraction keeps its leading zeros: 42 ns past 1.5 s must not shorten to 1.542.
  EXPECT_EQ(format_seconds(1'500'000'042), "1.500000042");
}

TEST(KeyScript, ArrowsGiveDirectionLettersUnlessStrict) {
  EXPECT_EQ(key_code(int(SpecialKey::up), false), 'a');
  EXPECT_EQ(key_code(int(SpecialKey::down), false), 'z');
  EXPECT_EQ(key_code(int(SpecialKey::left), false), 'k');
  EXPECT_EQ(key_code(int(SpecialKey::right), false), 'l');
  EXPECT_EQ(key_code(int(SpecialKey::up), true), 0);
  EXPECT_EQ(key_code(int(SpecialKey::f1), false), 0);
}

TEST(HeadlessMachine, DeliversScriptedKeysAtTheirTimes) {
  TestMachine m({{1'000'000, 'a'}, {2'000'000, 'b'}});
  EXPECT_FALSE(m.key_waiting());
  m.charge(980'000);
  EXPECT_FALSE(m.key_waiting());
  // 980 000 + 20 000 brings the clock to 1 000 000 ns, the first key's time.
  m.charge(20'000);
  EXPECT_TRUE(m.key_waiting());
  EXPECT_EQ(m.read_key(), 'a');
  // A blocking read moves the clock on to the next key.
  EXPECT_EQ(m.read_key(), 'b');
  EXPECT_GE(m.now_ns(), 2'000'000u);
  // Leaves 0.1 ms for what the calls themselves may cost.
  EXPECT_LT(m.now_ns(), 2'100'000u);
  // With none left the run ends.
  EXPECT_THROW(m.read_key(), RunEnded);
}

TEST(HeadlessMachine, TheBufferHoldsFifteenKeysAndDropsTheRest) {
  std::vector<ScriptedKey> keys;
  // All twenty are due at time 0, so they compete for the buffer at once; 'a' to 'o' stay and the
  // later five are lost.
  for (int i = 0; i < 20; ++i) keys.push_back({0, 'a' + i});
  TestMachine m(keys);
  std::string got;
  while (m.key_waiting()) got += char(m.read_key());
  EXPECT_EQ(got, "abcdefghijklmno");
}

TEST(HeadlessMachine, TheRunEndsAtTheStopTime) {
  TestMachine m({}, 5'000'000);
  m.charge(4'999'999);
  // The stop time is inclusive: 4 999 999 ns still runs, and one more ends it.
  EXPECT_THROW(m.charge(1), RunEnded);
  TestMachine n({{9'000'000, 'a'}}, 5'000'000);
  EXPECT_THROW(n.read_key(), RunEnded);  // the key would come after the stop time
}

TEST(KeySink, GetsWhatReachesTheBuffer) {
  KeyLog log;
  TestMachine m;
  m.set_recorder(&log);
  m.charge(3'000'000);
  m.push_key('z');
  for (int i = 0; i < 20; ++i) m.push_key('q');  // 14 fit, the rest are dropped
  m.set_recorder(nullptr);
  m.push_key('x');  // no longer recorded
  // One 'z' and fourteen 'q' fill the buffer, as nothing is read; dropped keys never reach the
  // log.
  ASSERT_EQ(log.keys.size(), 15u);
  EXPECT_EQ(log.keys[0], (ScriptedKey{3'000'000, 'z'}));
  EXPECT_EQ(log.keys[14].key, 'q');
}

}  // namespace
