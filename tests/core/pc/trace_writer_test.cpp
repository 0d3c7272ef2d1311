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

// The trace's bytes in memory, as the run's file keeps them.
struct TextOutput : TraceOutput {
  std::string* text;
  bool restartable = true, finished = false, discarded = false;
  explicit TextOutput(std::string* t) : text(t) {}
  void write(const char* data, std::size_t size) override { text->append(data, size); }
  bool can_restart() const override { return restartable; }
  void restart_at(std::uint64_t bytes) override { text->resize(bytes); }
  bool finish(std::string&) override { return finished = true; }
  void discard() override { discarded = true; }
};

std::string line_text(int n) {
  std::string s = std::to_string(n) + ":";
  for (int i = 0; i < n % 97; ++i) s += char('a' + i % 26);
  return s + "\n";
}

// Many batches' worth of lines: the file and the digest get every line in order, and the
// digest read on the way covers exactly the lines written before.
TEST(TraceWriter, TheFileAndTheDigestGetEveryLineInOrder) {
  std::string text, expected;
  TraceDigest digest;
  {
    TraceWriter w(std::make_unique<TextOutput>(&text));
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
  EXPECT_EQ(text, expected);
  TraceDigest whole;
  whole.add(expected);
  EXPECT_EQ(digest.hex(), whole.hex());
}

// Going back: the output is cut where the kept lines end, the lines replayed up to there are
// passed over, and the output is finished once however often the writer is closed.
TEST(TraceWriter, RestartingCutsTheOutputAndFinishesItOnce) {
  std::string text;
  auto out = std::make_unique<TextOutput>(&text);
  TextOutput& o = *out;
  TraceWriter w(std::move(out));
  for (int n = 0; n < 3; ++n) w.write_line(line_text(n).substr(0, line_text(n).size() - 1));
  const std::uint64_t kept = line_text(0).size();
  w.restart_at(1, kept);
  EXPECT_EQ(text, line_text(0));
  EXPECT_TRUE(w.skipping());
  w.skip_line();
  EXPECT_FALSE(w.skipping());
  w.write_line("x");
  EXPECT_EQ(w.bytes(), kept + 2);
  EXPECT_TRUE(w.close());
  EXPECT_EQ(text, line_text(0) + "x\n");
  w.write_line("after");
  EXPECT_TRUE(w.close());
  w.discard();
  EXPECT_TRUE(o.finished);
  EXPECT_FALSE(o.discarded) << "a finished trace stays";
  EXPECT_EQ(text, line_text(0) + "x\n");
  EXPECT_TRUE(TraceWriter().can_restart());
}

// The digest is the same on another SHA-256 and survives copies and resets.
TEST(TraceDigest, CopiesAndResetsKeepTheDigest) {
  TraceDigest d;
  d.add("abc");
  EXPECT_EQ(d.hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  auto c = d.copy();
  d.reset();
  EXPECT_EQ(d.hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  d.restore(*c);
  EXPECT_EQ(d.hex(), c->hex());
}

}  // namespace
