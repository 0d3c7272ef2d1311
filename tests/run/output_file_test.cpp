// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "run/output_file.h"
#include "run/wav_writer.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The files in `dir` other than `keep`: a temporary file left behind shows here.
std::vector<std::string> others(const std::string& dir, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != keep) names.push_back(e.path().filename().string());
  return names;
}

TEST(OutputFile, TheTargetChangesOnlyWhenTheFileIsFinished) {
  const std::string dir = temp_path("finished");
  fs::create_directory(dir);
  const std::string path = dir + "/out.txt";
  write_text_file(path, "old contents\n");
  ::chmod(path.c_str(), 0640);
  // The discarding pass has to come first: the second pass expects the old contents again, which
  // also shows that the discard left the target alone.
  for (bool finish : {false, true}) {
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(path, error)) << error;
    out.write("new\n", 4);
    // Pushes the bytes out of stdio's buffer. Without this, a write that went straight to the
    // target could go unnoticed by the read below.
    std::fflush(out.file());
    EXPECT_EQ(read_text_file(path), "old contents\n");
    if (finish) {
      ASSERT_TRUE(out.finish(error)) << error;
    } else {
      out.discard();
    }
  }
  EXPECT_EQ(read_text_file(path), "new\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the target keeps its mode
  // Looked at after both passes, so neither finishing nor discarding may leave a temporary file.
  EXPECT_EQ(others(dir, "out.txt"), std::vector<std::string>{});
}

TEST(OutputFile, FailuresNameTheFileAndTheReason) {
  struct Case {
    std::string path, error;
  };
  const Case opening[] = {
      {"/nonexistent/x.wav", "cannot write /nonexistent/x.wav: No such file or directory"},
      {fs::path(temp_path("x")).parent_path().string(),
       "cannot write " + fs::path(temp_path("x")).parent_path().string() + ": Is a directory"},
  };
  for (const Case& c : opening) {
    OutputFile out;
    std::string error;
    EXPECT_FALSE(out.open(c.path, error));
    EXPECT_EQ(error, c.error);
  }
  // A full disk: /dev/full refuses every write.
  OutputFile out;
  std::string error;
  ASSERT_TRUE(out.open("/dev/full", error)) << error;
  // 128 KiB, more than a default stdio buffer holds, so the device can refuse during write()
  // already. The failure must still be known when finish() is called.
  std::vector<char> block(1 << 17, 'x');
  out.write(block.data(), block.size());
  EXPECT_FALSE(out.finish(error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

TEST(OutputFile, SameOutputSeesThroughSpellingsAndLinks) {
  const std::string a = temp_path("a.txt"), b = temp_path("b.txt");
  write_text_file(a, "a");
  fs::create_symlink(a, temp_path("sym"));
  fs::create_hard_link(a, temp_path("hard"));
  const std::string dir = fs::path(a).parent_path().string();
  struct Case {
    std::string x, y;
    bool same;
  };
  // Neither names nor file identity would do alone: the hard link shares no part of its last name
  // with a.txt, and "new" does not exist yet, so only its path can be compared.
  const Case cases[] = {
      {a, a, true},
      {a, dir + "/./a.txt", true},
      {a, dir + "/../" + fs::path(dir).filename().string() + "/a.txt", true},
      {a, temp_path("sym"), true},
      {a, temp_path("hard"), true},
      {temp_path("new"), dir + "//new", true},  // not there yet
      {"-", "-", true},
      {a, b, false},
      {a, "-", false},
      {"/dev/null", "/dev/null", false},  // writing a device twice loses nothing
  };
  for (const Case& c : cases) EXPECT_EQ(same_output(c.x, c.y), c.same) << c.x << " " << c.y;
}

// --- WAV ---

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Little-endian, with no check that four bytes are there. The top byte is widened before its
  // shift, since 0xFF << 24 does not fit an int.
  return std::uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | std::uint32_t(b[at + 3]) << 24;
}
std::uint64_t u64(const std::vector<std::uint8_t>& b, std::size_t at) {
  return u32(b, at) | std::uint64_t(u32(b, at + 4)) << 32;
}

std::vector<float> ramp(int n) {
  std::vector<float> v;
  // Climbs from -1.0 to 0.99 in steps of 0.01 and starts over after 200 samples.
  for (int i = 0; i < n; ++i) v.push_back(float(i % 200 - 100) / 100.0f);
  return v;
}

TEST(WavWriter, ASmallFileIsPlainWavAndALargeOneRf64) {
  // The same samples under the real limit and under one that three quarters of them pass.
  for (bool large : {false, true}) {
    const std::string path = temp_path(large ? "large.wav" : "small.wav");
    WavWriter wav(path, 48000, large ? 1500 : WAV_RIFF_LIMIT);
    // Two writes show that the second adds to the first. As 1000 is a multiple of 200, the ramp
    // runs on unbroken over the join.
    wav.write(ramp(1000));
    wav.write(ramp(1000));
    ASSERT_TRUE(wav.close()) << wav.error();
    const auto b = read_file(path);
    // 44 is 12 bytes of RIFF header, 24 of "fmt " and 8 to open "data". The large form adds a ds64
    // chunk of 8 + 28 bytes, which makes 80.
    const std::size_t head = large ? 80 : 44;
    ASSERT_EQ(b.size(), head + 4000);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), large ? "RF64" : "RIFF");
    // The size leaves out the first 8 bytes: 44 - 8 + 4000. In RF64 all ones mean that the real
    // size is in ds64.
    EXPECT_EQ(u32(b, 4), large ? 0xFFFFFFFFu : 36 + 4000u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
    if (large) {
      EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "ds64");
      EXPECT_EQ(u32(b, 16), 28u);
      EXPECT_EQ(u64(b, 20), 72 + 4000u);  // the RIFF size
      EXPECT_EQ(u64(b, 28), 4000u);       // the data size
      EXPECT_EQ(u64(b, 36), 2000u);       // the samples
    }
    const std::size_t fmt = large ? 48 : 12;
    EXPECT_EQ(std::string(b.begin() + long(fmt), b.begin() + long(fmt) + 4), "fmt ");
    // Past the chunk's 8-byte head and two 16-bit fields, the format and the channels.
    EXPECT_EQ(u32(b, fmt + 12), 48000u);
    EXPECT_EQ(std::string(b.begin() + long(head) - 8, b.begin() + long(head) - 4), "data");
    EXPECT_EQ(u32(b, head - 4), large ? 0xFFFFFFFFu : 4000u);
    // The samples follow the header unchanged, the first ones included.
    int rate = 0;
    auto samples = read_wav(path, &rate);
    EXPECT_EQ(rate, 48000);
    ASSERT_EQ(samples.size(), 2000u);
    // Samples are scaled by 32767 and rounded: -1.0 gives -32767, 0.5 gives 16384 (from 16383.5),
    // and 0.99, the last, gives 32439.
    EXPECT_EQ(samples[0], -32767);
    EXPECT_EQ(samples[150], 16384);
    EXPECT_EQ(samples[1999], 32439);
  }
}

TEST(WavWriter, HeadersPastFourGibibytesDoNotWrap) {
  // Twice this is 5,200,000,000, which cut to 32 bits would read 905,032,704. Only headers are
  // made, so no such file is written.
  const std::uint64_t samples = 2'600'000'000ULL;  // 5.2 GB: 14 hours and more
  const auto plain = wav_header(48000, samples, false);
  // A plain header cannot hold the size, so both of its size fields stay at their largest value.
  EXPECT_EQ(u32(plain, 4), 0xFFFFFFFFu);
  EXPECT_EQ(u32(plain, 40), 0xFFFFFFFFu);
  const auto rf64 = wav_header(48000, samples, true);
  ASSERT_EQ(rf64.size(), 80u);
  EXPECT_EQ(u64(rf64, 20), 72 + 2 * samples);
  EXPECT_EQ(u64(rf64, 28), 2 * samples);
  EXPECT_EQ(u64(rf64, 36), samples);
}

}  // namespace
