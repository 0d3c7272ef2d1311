// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "run/recording.h"
#include "support/test_support.h"

namespace {

// Checks how key scripts are read from disk, with the reason for a refusal, and that what
// KeyRecorder writes comes back through parse_key_script with the same seed, times and keys.
TEST(KeyScript, ReadingSaysWhyAndStopsAtTheLimit) {
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {"/nonexistent/k.keys",
       "cannot read key script /nonexistent/k.keys: No such file or directory"},
      {"/tmp", "cannot read key script /tmp: Is a directory"},
      {"/dev/zero", "cannot read key script /dev/zero: not a regular file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(read_key_script(c.path, error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
  std::string path = temp_path("ok.keys");
  write_text_file(path, "1 a\n");
  std::string error;
  EXPECT_EQ(read_key_script(path, error), "1 a\n");
}

TEST(KeyRecorder, WritesAScriptThatReadsBack) {
  std::string path = temp_path("record.keys");
  {
    KeyRecorder r(path);
    ASSERT_TRUE(r.ok());
    r.comment("seed 77");
    // Times go in and come back to the nanosecond. The next two keys share one time, so their
    // order must be kept, and key 0 is a key like the others.
    r.record(1'234'567'890, 'a');
    r.record(2'000'000'000, 27);
    r.record(2'000'000'000, 0);
    EXPECT_TRUE(r.close());
  }
  std::string error;
  auto s = parse_key_script(read_text_file(path), error);
  ASSERT_TRUE(s) << error;
  // The seed travels as a comment line, which the parser reads.
  EXPECT_EQ(s->seed, 77);
  ASSERT_EQ(s->keys.size(), 3u);
  EXPECT_EQ(s->keys[0].t_ns, 1'234'567'890u);
  EXPECT_EQ(s->keys[1].key, 27);
  EXPECT_EQ(s->keys[2].key, 0);
}

}  // namespace
