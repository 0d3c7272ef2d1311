// SPDX-License-Identifier: MIT
// The title frog's tunes as the speaker plays them, measured in the WAV of a headless run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "run/wav_writer.h"
#include "support/test_support.h"

namespace {

TEST(TitleSound, TheFrogsTunesPlayTheirDivisorsInOrder) {
  std::string wav = temp_path("title.wav");
  ASSERT_EQ(run_program_file(COIL_TITLE_EXE,
                             "--headless --seed 3 --stop-after 20 --game /bin/true --wav " + wav),
            0);
  auto x = read_wav(wav);
  ASSERT_GT(x.size(), 48000u);

  // Bursts of sound separated by quiet; within each, the square wave's edges are half a cycle
  // apart.
  std::vector<int> divisors;
  std::size_t i = 1;
  while (i < x.size()) {
    while (i < x.size() && std::abs(x[i] - x[i - 1]) < 8000) ++i;
    if (i >= x.size()) break;
    std::vector<std::size_t> edges{i};
    std::size_t quiet = 0;
    for (++i; i < x.size() && quiet < 960; ++i) {  // 20 ms without an edge ends the burst
      if (std::abs(x[i] - x[i - 1]) >= 8000 && i > edges.back() + 2) {
        edges.push_back(i);
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    // The last edge of a burst is the tone stopping, not a half-cycle.
    if (edges.size() >= 3) {
      std::vector<std::size_t> gaps;
      for (std::size_t k = 1; k + 1 < edges.size(); ++k) gaps.push_back(edges[k] - edges[k - 1]);
      std::sort(gaps.begin(), gaps.end());
      double half = double(gaps[gaps.size() / 2]) / 48000.0;
      divisors.push_back(int(std::lround(half * 2 * 1193182.0 / 500.0)) * 500);
    }
  }
  const std::vector<int> tunes = {9000, 7000, 4000, 6000, 9000, 7000, 4000, 6000, 9000, 7000, 4000};
  EXPECT_EQ(divisors, tunes);
}

}  // namespace
