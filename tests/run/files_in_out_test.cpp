// SPDX-License-Identifier: MIT
// Every file in and out of a run by one set of rules: inputs checked and bounded before a read
// can block, outputs written through the descriptor that made them, a closed pipe and a
// refused load handled without losing or replacing anything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "run/files.h"
#include "run/output_file.h"
#include "run/save_state.h"
#include "run/temp_output.h"
#include "run/wav_writer.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string GAME = COIL_GAME_EXE;

// A fresh, empty folder for one test.
std::string fresh_dir(const std::string& name) {
  const std::string dir = temp_path(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string make_fifo(const std::string& dir) {
  const std::string path = dir + "/fifo";
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  return path;
}

// A file of `bytes` zeros that takes no room on the disk.
std::string sparse_file(const std::string& path, std::uint64_t bytes) {
  write_text_file(path, "");
  EXPECT_EQ(::truncate(path.c_str(), off_t(bytes)), 0);
  return path;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The status and standard error of the game with `args`, killed after a few seconds: a run
// that hangs in an open shows as 137 instead of hanging the tests.
int game_within_seconds(const std::string& env, const std::string& args, std::string& err) {
  const std::string err_file = temp_path("child.err");
  int status = run_command(env + " timeout -s KILL 10 '" + GAME + "' " + args + " 2>" + err_file);
  err = read_text_file(err_file);
  return status;
}

TEST(Inputs, ReadByOneSetOfRules) {
  // A FIFO nobody writes would block in open; the alarm turns a hang into a failure.
  std::signal(SIGALRM, SIG_DFL);
  ::alarm(20);
  const std::string dir = fresh_dir("inputs");
  const std::string fifo = make_fifo(dir);
  const std::string bom = dir + "/bom.txt", exact = dir + "/exact.txt";
  write_text_file(bom, "\xEF\xBB\xBFsize 1 2\n");
  write_text_file(exact, std::string(100, 'x'));
  const std::string big = sparse_file(dir + "/big", 101);
  struct Case {
    std::string path;
    bool text, standard_input;
    ReadResult result;
    std::string got;  // the text, or the error
  };
  const Case cases[] = {
      {bom, true, false, ReadResult::ok, "size 1 2\n"},
      {bom, false, false, ReadResult::ok, "\xEF\xBB\xBFsize 1 2\n"},
      {exact, false, false, ReadResult::ok, std::string(100, 'x')},
      {big, false, false, ReadResult::failed, "thing " + big + " is larger than 100 bytes"},
      {fifo, false, false, ReadResult::failed,
       "cannot read thing " + fifo + ": not a regular file"},
      {fifo, false, true, ReadResult::failed, "cannot read thing " + fifo + ": not a regular file"},
      {"/dev/zero", false, true, ReadResult::failed,
       "cannot read thing /dev/zero: not a regular file"},
      {dir, false, false, ReadResult::failed, "cannot read thing " + dir + ": Is a directory"},
      {dir + "/none", false, false, ReadResult::missing,
       "cannot read thing " + dir + "/none: No such file or directory"},
  };
  for (const Case& c : cases) {
    InputRules rules;
    rules.what = "thing";
    rules.limit = 100;
    rules.text = c.text;
    rules.standard_input = c.standard_input;
    std::string text, error;
    EXPECT_EQ(read_input(c.path, rules, text, error), c.result) << c.path;
    EXPECT_EQ(c.result == ReadResult::ok ? text : error, c.got) << c.path;
  }
  ::alarm(0);
}

// The same rules in the programs: nothing hangs on a FIFO, nothing reads without end.
TEST(Inputs, TheProgramsRefuseFifosAndEndlessFilesAtOnce) {
  const std::string dir = fresh_dir("program-inputs");
  const std::string fifo = make_fifo(dir);
  const std::string big_keys = sparse_file(dir + "/big.keys", (64u << 20) + 1);
  const std::string config = dir + "/config";
  fs::create_directories(config + "/coilrunner");
  ASSERT_EQ(::mkfifo((config + "/coilrunner/coilrunner.conf").c_str(), 0600), 0);
  struct Case {
    std::string env, args;
    int status;
    std::string error;
  };
  const std::string run = "--headless --stop-after 1 ";
  const Case cases[] = {
      {"", run + "--keys " + fifo, 2, "cannot read key script " + fifo + ": not a regular file"},
      {"", run + "--keys " + big_keys, 2, "key script " + big_keys + " is larger than 64 MiB"},
      {"", run + "--load " + fifo, 2, "cannot read save state " + fifo + ": not a regular file"},
      {"", run + "--load /dev/zero", 2, "cannot read save state /dev/zero: not a regular file"},
      {"", run + "--load " + big_keys, 2, "save state " + big_keys + " is larger than 64 MiB"},
      {"", run + "--font " + fifo, 1, "cannot read font file " + fifo + ": not a regular file"},
      {"", run + "--scores " + fifo, -1, "not a regular file"},
      {"XDG_CONFIG_HOME=" + config + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy",
       "--stop-after 1", 2,
       "cannot read the settings file " + config +
           "/coilrunner/coilrunner.conf: not a regular "
           "file"},
  };
  for (const Case& c : cases) {
    std::string err;
    const int status = game_within_seconds(c.env, c.args, err);
    EXPECT_NE(status, 137) << c.args << ": hung";
    if (c.status >= 0) {
      EXPECT_EQ(status, c.status) << c.args;
    }
    EXPECT_NE(err.find(c.error), std::string::npos) << c.args << "\n" << err;
  }
}

// Whoever can write the folder swaps a link in for the temporary file while it is written:
// the file the link points at is never written, and the target does not become the link.
TEST(Outputs, ALinkSwappedInForTheTemporaryFileIsNeverWrittenThrough) {
  const std::string dir = fresh_dir("swapped");
  const std::string target = dir + "/out.save", victim = dir + "/victim";
  write_text_file(target, "old\n");
  write_text_file(victim, "the player's other file\n");
  OutputFile out;
  std::string error;
  ASSERT_TRUE(out.open(target, error)) << error;
  out.write("new\n", 4);
  std::string temp;
  for (const std::string& name : names_in(dir))
    if (name.rfind(".out.save.", 0) == 0) temp = dir + "/" + name;
  ASSERT_FALSE(temp.empty());
  ASSERT_EQ(::unlink(temp.c_str()), 0);
  ASSERT_EQ(::symlink(victim.c_str(), temp.c_str()), 0);
  EXPECT_FALSE(out.finish(error));
  EXPECT_NE(error.find("cannot write " + target + ": its temporary file"), std::string::npos)
      << error;
  EXPECT_EQ(read_text_file(victim), "the player's other file\n");
  EXPECT_EQ(read_text_file(target), "old\n");
  EXPECT_FALSE(fs::is_symlink(target));
}

TEST(Outputs, AClaimedNameIsNeverOneThatIsTaken) {
  const std::string dir = fresh_dir("claimed");
  const std::string taken = dir + "/taken", free_name = dir + "/free";
  write_text_file(taken, "kept\n");
  TempFile temp;
  std::string error;
  ASSERT_TRUE(temp.create_beside(taken, error)) << error;
  ASSERT_TRUE(temp.write("new\n", 4, error)) << error;
  int err = 0;
  EXPECT_FALSE(temp.claim(taken, error, &err));
  EXPECT_EQ(err, EEXIST);
  EXPECT_TRUE(temp.claim(free_name, error, &err)) << error;
  EXPECT_EQ(read_text_file(taken), "kept\n");
  EXPECT_EQ(read_text_file(free_name), "new\n");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"free", "taken"}));
}

// `--trace -` into a reader that stops early: a write error like any other, status 1 with the
// reason, and the WAV written beside it still finished, with no temporary file left.
TEST(Outputs, AClosedPipeIsAWriteErrorAndTheOtherOutputsAreFinished) {
  const std::string dir = fresh_dir("closed-pipe");
  const std::string wav = dir + "/run.wav", err_file = dir + "/err";
  const std::string status_file = dir + "/status";
  ASSERT_EQ(run_command("bash -c \"'" + GAME + "' --headless --seed 3 --stop-after 20 --trace - " +
                        "--wav " + wav + " 2>" + err_file + " | head -c 100 >/dev/null; " +
                        "echo \\${PIPESTATUS[0]} >" + status_file + "\""),
            0);
  EXPECT_EQ(read_text_file(status_file), "1\n");
  EXPECT_EQ(read_text_file(err_file), "game: cannot write standard output: Broken pipe\n");
  int rate = 0;
  const std::vector<std::int16_t> samples = read_wav(wav, &rate);
  EXPECT_GT(samples.size(), std::size_t(rate) * 19);
  EXPECT_EQ(fs::file_size(wav), 44 + 2 * samples.size());
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"err", "run.wav", "status"}));
}

// A save whose game this run does not reach refuses the run: the outputs it names keep what
// they held, byte for byte, and nothing is left beside them.
TEST(Outputs, ARefusedLoadWritesNothingOverWhatWasThere) {
  const std::string dir = fresh_dir("refused-load");
  const std::string save = dir + "/game.save";
  ASSERT_EQ(run_program_file(GAME, "--headless --seed 5 --stop-after 2 --save " + save), 0);
  std::string text = read_text_file(save);
  const std::size_t digest = text.find("# trace-sha256 ") + 15;
  text.replace(digest, 64, std::string(64, 'a'));
  write_text_file(save, text);
  const std::vector<std::string> outputs = {"rec.keys", "run.wav",    "run.trace",
                                            "shot.png", "screen.bin", "again.save"};
  std::string args = "--headless --load " + save;
  const char* options[] = {"--record",     "--wav",         "--trace",
                           "--screenshot", "--dump-screen", "--save"};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    write_text_file(dir + "/" + outputs[i], "kept " + outputs[i] + "\n");
    args += std::string(" ") + options[i] + " " + dir + "/" + outputs[i];
  }
  std::string err;
  EXPECT_EQ(run_program_file(GAME, args, &err), 1);
  EXPECT_NE(err.find("its trace digest differs"), std::string::npos) << err;
  for (const std::string& name : outputs)
    EXPECT_EQ(read_text_file(dir + "/" + name), "kept " + name + "\n") << name;
  EXPECT_EQ(names_in(dir).size(), outputs.size() + 1);
}

// `--save -` is a stream like the other outputs' "-": the save goes to standard output.
TEST(Outputs, SaveToStandardOutput) {
  const std::string dir = fresh_dir("save-stdout");
  const std::string out = dir + "/out";
  ASSERT_EQ(run_command("cd " + dir + " && '" + GAME + "' --headless --seed 5 --stop-after 1 " +
                        "--save - >" + out),
            0);
  std::string error;
  EXPECT_TRUE(parse_save_state(read_text_file(out), error)) << error;
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"out"});
}

// A full file system, where the test may make one (mounting a small tmpfs needs root).
TEST(Outputs, AFullFileSystemLeavesTheOldFiles) {
  const std::string dir = fresh_dir("full");
  const SmallTmpfs disk(dir);
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  const std::string wav = dir + "/run.wav", table = dir + "/window";
  write_text_file(wav, "old sound\n");
  write_text_file(table, "old place\n");
  std::string err;
  EXPECT_EQ(run_program_file(GAME, "--headless --stop-after 10 --wav " + wav, &err), 1);
  EXPECT_NE(err.find("cannot write " + wav + ": No space left on device"), std::string::npos)
      << err;
  std::string error;
  EXPECT_FALSE(write_file_atomically(table, std::string(128 * 1024, 'x'), error));
  EXPECT_EQ(read_text_file(wav), "old sound\n");
  EXPECT_EQ(read_text_file(table), "old place\n");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"run.wav", "window"}));
}

}  // namespace
