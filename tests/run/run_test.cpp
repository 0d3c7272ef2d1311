// SPDX-License-Identifier: MIT
// The game program run headless, as a user would run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run/options.h"
#include "run/run.h"
#include "support/json.h"
#include "support/png.h"
#include "support/test_support.h"

namespace {

// Drives the built game through a shell and judges it from outside, by its exit status, its
// standard error and the bytes of the files it leaves in temp_path. One test instead calls
// screen_seen in this process, with Options filled in by hand. Runs that are compared share a seed
// or a key script, so the simulated game is the same and their files must match to the byte. Tests
// that look for stray files first make a folder of their own, which names_beside then lists.
const std::string GAME = COIL_GAME_EXE;
namespace fs = std::filesystem;

// The names in the folder of `path` other than its own and `others`.
std::vector<std::string> names_beside(const std::string& path,
                                      const std::vector<std::string>& others = {}) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) {
    std::string n = e.path().filename().string();
    // What is left after these two checks is a stray, such as a temporary file that was never
    // renamed.
    if (n != fs::path(path).filename() &&
        std::find(others.begin(), others.end(), n) == others.end())
      names.push_back(n);
  }
  // The order is whatever the folder iteration gives, so a caller expecting several names would
  // have to sort them first.
  return names;
}

TEST(GameRun, HeadlessWritesAScreenshotAndTheScreenDump) {
  std::string png = temp_path("s.png"), bin = temp_path("s.bin");
  ASSERT_EQ(run_program_file(GAME, "--headless --seed 7 --stop-after 6 --screenshot " + png +
                                       " --dump-screen " + bin),
            0);
  auto screen = read_file(bin);
  // 320 x 200 pixels at two bits each take 16000 bytes; the dump is the whole 16 KiB of screen
  // memory, so it is a little larger.
  ASSERT_EQ(screen.size(), 16384u);
  // The playfield frame is there; only the nests' doors in its bottom line may be open.
  for (int x = 4; x <= 315; ++x) {
    EXPECT_EQ(screen_pixel(screen, x, 21), 3) << x;
    // Both spans are 24 pixels wide (27 - 4 + 1 and 267 - 244 + 1). Whether a door is open after 6
    // s is up to the game, so these pixels are not compared.
    bool door = (x >= 4 && x <= 27) || (x >= 244 && x <= 267);
    if (!door) {
      EXPECT_EQ(screen_pixel(screen, x, 198), 3) << x;
    }
  }
  for (int y = 21; y <= 198; ++y) {
    EXPECT_EQ(screen_pixel(screen, 3, y), 3) << y;
    EXPECT_EQ(screen_pixel(screen, 316, y), 3) << y;
  }
  auto header = read_file(png);
  // The size check guards the indexing below, which reads up to byte 23.
  ASSERT_GT(header.size(), 24u);
  EXPECT_EQ(header[1], 'P');
  // In a PNG the width is at byte 16 and the height at byte 20, after the 8-byte signature and the
  // length and type of the first chunk. Both are big-endian: 0, 0, 1, 64 gives 256 + 64 = 320.
  EXPECT_EQ((header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]), 320);
  EXPECT_EQ((header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]), 200);
}

TEST(GameRun, SameOptionsGiveTheSameFiles) {
  std::string keys = temp_path("echo.keys");
  // The last key comes at 1.5 s, before the stop at 2 s, so all three are played.
  write_text_file(keys, "0.5 a\n1 +\n1.5 #200\n");
  // The run's number is part of the output names; otherwise the second run would replace the files
  // it is to be compared with.
  for (int run = 0; run < 2; ++run)
    ASSERT_EQ(run_program_file(GAME, "--headless --seed 7 --stop-after 2 --keys " + keys +
                                         " --dump-screen " + temp_path("d" + std::to_string(run)) +
                                         " --wav " + temp_path("w" + std::to_string(run))),
              0);
  EXPECT_EQ(read_file(temp_path("d0")), read_file(temp_path("d1")));
  EXPECT_EQ(read_file(temp_path("w0")), read_file(temp_path("w1")));
}

TEST(GameRun, MistakesGiveAOneLineErrorAndNothingStarts) {
  struct Case {
    std::string args;
    int status;
    std::string error;
  };
  std::string bad_keys = temp_path("bad.keys");
  write_text_file(bad_keys, "0 a\n1 nosuchkey\n");
  std::string ctrl_keys = temp_path("ctrl.keys");
  // A terminal escape sequence in place of a key name. Printed raw it would change the terminal's
  // title, so the error is expected to spell out its control bytes.
  write_text_file(ctrl_keys, "1 \x1b]0;owned\x07\n");
  std::string dir = fs::path(bad_keys).parent_path().string();
  std::string out = temp_path("out.txt");
  // Status 2 goes with mistakes in the options or the key script, status 1 with a font that cannot
  // be read or an output that cannot be written. The arguments pass through a shell, so
  // redirections work in them.
  const Case cases[] = {
      {"--bogus", 2, "game: unknown option '--bogus' (try --help)\n"},
      {"--headless --seed x --stop-after 1", 2,
       "game: bad value 'x' for --seed: a number 0..65535\n"},
      {"--headless --stop-after 1 --keys " + bad_keys, 2,
       "game: " + bad_keys + ": line 2: unknown key 'nosuchkey'\n"},
      {"--headless --stop-after 1 --font /nonexistent.psf", 1,
       "game: cannot read font file /nonexistent.psf: No such file or directory\n"},
      {"--headless --stop-after 1 --keys " + ctrl_keys, 2,
       "game: " + ctrl_keys + ": line 1: unknown key '\\x1B]0;owned\\x07'\n"},
      // Endless inputs are refused at once.
      {"--headless --stop-after 1 --keys /dev/zero", 2,
       "game: cannot read key script /dev/zero: not a regular file\n"},
      {"--headless --stop-after 1 --keys - < /dev/zero", 2,
       "game: key script standard input is larger than 64 MiB\n"},
      {"--headless --stop-after 1 --font /dev/zero", 1,
       "game: cannot read font file /dev/zero: not a regular file\n"},
      {"--headless --stop-after 1 --keys " + dir, 2,
       "game: bad value '" + dir + "' for --keys: a directory, not a key script\n"},
      {"--headless --stop-after 1 --record " + out + " --trace " + out, 2,
       "game: --record and --trace name the same file '" + out + "'\n"},
      // A full disk is an error, for every output and for the help.
      {"--headless --stop-after 1 --record /dev/full", 1,
       "game: cannot write /dev/full: No space left on device\n"},
      {"--headless --stop-after 1 --record - > /dev/full", 1,
       "game: cannot write standard output: No space left on device\n"},
      {"--headless --stop-after 1 --screenshot /dev/full", 1,
       "game: cannot write /dev/full: No space left on device\n"},
      {"--help > /dev/full", 1, "game: cannot write standard output: No space left on device\n"},
      {"--version > /dev/full", 1, "game: cannot write standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(run_program_file(GAME, c.args, &err), c.status) << c.args;
    // The whole of standard error is compared, so an extra warning or a second line fails too.
    EXPECT_EQ(err, c.error);
  }
}

TEST(GameRun, ARunThatCannotStartLeavesExistingFilesAsTheyWere) {
  // A folder of its own, so that names_beside sees nothing from other tests.
  const std::string dir = temp_path("kept");
  fs::create_directory(dir);
  const std::string old = dir + "/old.txt";
  write_text_file(old, "0.5 a\n1 z\n# a recording worth keeping\n");
  std::string err;
  // The recording's path is good and the sound file's is not: the run fails on one output and must
  // not have emptied the other by then.
  EXPECT_EQ(
      run_program_file(
          GAME, "--headless --stop-after 5 --record " + old + " --wav /nonexistent/x.wav", &err),
      1);
  EXPECT_EQ(err, "game: cannot write /nonexistent/x.wav: No such file or directory\n");
  EXPECT_EQ(read_text_file(old), "0.5 a\n1 z\n# a recording worth keeping\n");
  EXPECT_EQ(names_beside(old), std::vector<std::string>{});
}

// SIGHUP (the terminal closed) finishes every output as SIGINT and SIGTERM do.
TEST(GameRun, AHangUpFinishesEveryOutput) {
  const std::string dir = temp_path("hup");
  fs::create_directory(dir);
  const std::string wav = dir + "/s.wav", trace = dir + "/t.jsonl", keys = dir + "/k.keys",
                    png = dir + "/s.png", bin = dir + "/s.bin";
  // The signal is sent once the first trace lines have reached the temporary file.
  const std::string command = "'" + GAME + "' --headless --seed 3 --stop-after 1000000 --wav " +
                              wav + " --trace " + trace + " --record " + keys + " --screenshot " +
                              png + " --dump-screen " + bin + " & pid=$!; until grep -qs tick " +
                              dir + "/.t.jsonl.* || ! kill -0 $pid; do sleep 0.01; done; " +
                              "kill -HUP $pid; wait $pid";
  // 129 is 128 + 1, the shell's status for an end by SIGHUP, signal 1. The stop time is far off,
  // so the signal finds the run still going. Should the game end early, kill -0 fails and the
  // waiting loop stops instead of hanging.
  EXPECT_EQ(run_command(command), 129);

  const auto sound = read_file(wav);
  ASSERT_GT(sound.size(), 44u);
  // A WAV file with the plain 44-byte header holds the length of its sound at byte 40,
  // little-endian. That length is known only at the end, so a match shows the header was
  // completed: 1000 bytes of sound make a file of 1044.
  const std::uint32_t data = sound[40] | sound[41] << 8 | sound[42] << 16 | sound[43] << 24;
  EXPECT_EQ(data, sound.size() - 44);
  const std::string lines = read_text_file(trace);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), '\n');
  const auto ticks = read_json_lines(trace);  // throws on a line cut short
  ASSERT_GT(ticks.size(), 1u);
  // Ticks count from 1 with one line each, so the last number equals the number of lines; a lost
  // line would make it larger.
  EXPECT_EQ(ticks.back()["tick"].as_int(), long(ticks.size()));
  const std::string recorded = read_text_file(keys);
  EXPECT_NE(recorded.find("\n# end "), std::string::npos) << recorded;
  EXPECT_EQ(read_png(png).w, 320);
  EXPECT_EQ(read_file(bin).size(), 16384u);
  // The trace was seen growing under a hidden temporary name, which must be gone by now.
  EXPECT_EQ(names_beside(wav, {"t.jsonl", "k.keys", "s.png", "s.bin"}), std::vector<std::string>{});
}

// Only a headless run that shows its screen nowhere draws unseen; everything that can show
// the screen, now or later, keeps it seen.
TEST(GameRun, TheScreenIsUnseenOnlyWhenNothingCanShowIt) {
  constexpr ProgramInfo game = {"game", "", true, false, nullptr};
  constexpr ProgramInfo title = {"title", "", false, true, nullptr};  // hands its screen over
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*set)(Options&);
    // Refers to one of the two constants above, which outlive the table.
    const ProgramInfo& info;
    bool seen;
  };
  const Case cases[] = {
      {"headless, no outputs", [](Options&) {}, game, false},
      {"headless with a trace, a sound file, a recording and a save",
       [](Options& o) { o.trace = "t", o.wav = "w", o.record = "r", o.save = "s", o.load = "l"; },
       game, false},
      {"headless with a screenshot", [](Options& o) { o.screenshot = "s.png"; }, game, true},
      {"headless with a screen dump", [](Options& o) { o.dump_screen = "s.bin"; }, game, true},
      {"headless with a video", [](Options& o) { o.video = "v.mp4"; }, game, true},
      {"the title, headless", [](Options&) {}, title, true},
      {"a window", [](Options& o) { o.headless = false; }, game, true},
  };
  for (const Case& c : cases) {
    Options o;
    o.headless = true;
    // Comes after headless is set, so that the window's case can turn it off again.
    c.set(o);
    EXPECT_EQ(screen_seen(o, c.info), c.seen) << c.what;
  }
}

// Drawing unseen changes nothing of the run but the screen: the same trace to the byte, for a
// played game and for demonstrations, as when a screen dump makes the screen seen.
TEST(GameRun, AnUnseenRunGivesTheSameTraceAsASeenOne) {
  const std::string played = std::string(COIL_TEST_DATA) + "/golden/played.keys";
  // Both elements have to be std::string, or the type of the list could not be deduced.
  for (const std::string& run : {"--keys " + played, std::string("--seed 5 --stop-after 600")}) {
    const std::string unseen = temp_path("unseen.jsonl"), seen = temp_path("seen.jsonl");
    const std::string unseen_keys = temp_path("unseen.keys"), seen_keys = temp_path("seen.keys");
    ASSERT_EQ(run_program_file(
                  GAME, "--headless " + run + " --trace " + unseen + " --record " + unseen_keys),
              0);
    ASSERT_EQ(run_program_file(GAME, "--headless " + run + " --trace " + seen + " --record " +
                                         seen_keys + " --dump-screen " + temp_path("seen.bin")),
              0);
    const auto lines = read_file(unseen);
    // Guards the comparison below: two empty or very short traces would also be equal.
    EXPECT_GT(lines.size(), 1'000'000u) << run;
    EXPECT_TRUE(lines == read_file(seen)) << run;
    EXPECT_EQ(read_text_file(unseen_keys), read_text_file(seen_keys)) << run;  // its end time
  }
}

}  // namespace
