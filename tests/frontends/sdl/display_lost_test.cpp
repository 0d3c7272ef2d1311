// SPDX-License-Identifier: MIT
// The window backend's last resort when the display goes away under it: display_lost()
// finishes what the run was writing and ends the process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pc/trace_writer.h"
#include "frontends/sdl/display_watch.h"
#include "run/run.h"
#include "support/test_support.h"

namespace {

// Runs a headless program in a child process with trace, key recording, sound and screen dump
// switched on, gives each of them something to write, then calls display_lost() inside the run.
// The parent checks the exit status and the message on stderr, and afterwards reads the four files
// the child left behind.
constexpr ProgramInfo INFO = {"game", "", true, false, nullptr};

TEST(DisplayLost, FinishesEveryOutputAndEndsWithStatusOne) {
  const std::string trace = temp_path("lost.jsonl"), keys = temp_path("lost.keys"),
                    wav = temp_path("lost.wav"), dump = temp_path("lost.bin");
  std::vector<std::string> args = {"game",    "--headless", "--stop-after",  "100",
                                   "--trace", trace,        "--record",      keys,
                                   "--wav",   wav,          "--dump-screen", dump};
  // These pointers lead into the strings of args, so args must stay unchanged until the run is
  // over. The closing null is not counted in argc.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  EXPECT_EXIT(run_program(int(args.size()), argv.data(), INFO,
                          [](RunContext& ctx) {
                            ctx.machine.push_key('a');
                            ctx.machine.tone(2711, 200);
                            ctx.machine.vram(5) = 0xFF;
                            ctx.trace->write_line("{\"tick\":1}");
                            display_lost();
                          }),
              testing::ExitedWithCode(1), "game: the display went away");
  EXPECT_EQ(read_text_file(trace), "{\"tick\":1}\n");
  const std::string recorded = read_text_file(keys);
  EXPECT_NE(recorded.find("\n0.000000000 a\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("\n# end 0.090000000\n"), std::string::npos) << recorded;
  // A 44-byte header, then 4320 samples of two bytes: the 0.09 s of the recorded end at 48000
  // samples a second.
  EXPECT_EQ(read_file(wav).size(), 44u + 2 * 4320);
  const auto screen = read_file(dump);
  ASSERT_EQ(screen.size(), 16384u);
  EXPECT_EQ(screen[5], 0xFF);
}

}  // namespace
