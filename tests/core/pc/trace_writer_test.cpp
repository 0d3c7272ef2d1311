// SPDX-License-Identifier: MIT
// The trace writer: the game hands it values and a function that makes a line of them, and
// the lines are made on the writer's own thread.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "core/pc/trace_digest.h"
#include "core/pc/trace_writer.h"
#include "support/test_support.h"

namespace {

using Values = std::array<int, 64>;

// "N:" and N % 97 letters: lines of many lengths.
char* make_line(const void* values, std::size_t size, char* out) {
  Values v;
  EXPECT_EQ(size, sizeof v);
  std::memcpy(&v, values, sizeof v);
  out = std::to_chars(out, out + 16, v[0]).ptr;
  *out++ = ':';
  for (int i = 0; i < v[0] % 97; ++i) *out++ = char('a' + i % 26);
  return out;
}

std::string line_text(int n) {
  std::string s = std::to_string(n) + ":";
  for (int i = 0; i < n % 97; ++i) s += char('a' + i % 26);
  return s + "\n";
}

// Many batches' worth of lines: the file and the digest get every line in order, and the
// digest read on the way covers exactly the lines written before.
TEST(TraceWriter, TheFileAndTheDigestGetEveryLineInOrder) {
  const std::string path = temp_path("lines.trace");
  std::string expected;
  TraceDigest digest;
  {
    TraceWriter w(path);
    ASSERT_TRUE(w.ok()) << w.error();
    w.set_digest(&digest);
    Values v{};
    for (int n = 0; n < 30'000; ++n) {
      v[0] = n;
      w.write(make_line, &v, sizeof v);
      expected += line_text(n);
      if (n == 12'345 || n == 12'346) {
        TraceDigest so_far;
        so_far.add(expected);
        EXPECT_EQ(digest.hex(), so_far.hex()) << "after line " << n;
      }
    }
    w.write_line("{\"end\":1}");
    expected += "{\"end\":1}\n";
    EXPECT_TRUE(w.close()) << w.error();
  }
  EXPECT_EQ(read_text_file(path), expected);
  TraceDigest whole;
  whole.add(expected);
  EXPECT_EQ(digest.hex(), whole.hex());
}

}  // namespace
