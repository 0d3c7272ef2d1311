// SPDX-License-Identifier: MIT
// Save states: the recording of the run so far with its trace's digest, loaded by replaying it.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "run/save_state.h"
#include "support/test_support.h"

namespace {

// Saves a run of the game, loads it again and checks that it arrives at the same point, by
// comparing traces and screen dumps to the byte and the SHA-256 kept in the save. A save can also
// be read as a key script, so the same file goes to both --load and --keys. The tests of replaying
// start the built game, while the test of file names calls write_save_into and newest_save
// directly.
const std::string GAME = COIL_GAME_EXE;
const std::string PLAYED = std::string(COIL_TEST_DATA) + "/golden/played.keys";

std::string sha256_of_file(const std::string& path) {
  TraceDigest d;
  d.add(read_text_file(path));
  return d.hex();
}

std::string digest_in(const std::string& save) {
  std::string error;
  auto s = parse_save_state(read_text_file(save), error);
  // An unreadable save gives a text that is no digest, so comparing it with a real one fails and
  // shows the reason.
  return s ? s->trace_sha256 : "unreadable: " + error;
}

TEST(SaveState, LoadingReachesTheSavedRunAndGoesOnFromIt) {
  const std::string save = temp_path("at30.save");
  ASSERT_EQ(
      run_program_file(GAME, "--headless --keys " + PLAYED + " --stop-after 30 --save " + save), 0);

  // Loaded, replayed as a key script, and run afresh: the same trace and screen.
  const std::string t0 = temp_path("t0"), t1 = temp_path("t1"), t2 = temp_path("t2");
  const std::string d0 = temp_path("d0"), d1 = temp_path("d1"), d2 = temp_path("d2");
  // The reference: the same keys run straight to 30 s, with no save involved.
  ASSERT_EQ(run_program_file(GAME, "--headless --keys " + PLAYED + " --stop-after 30 --trace " +
                                       t0 + " --dump-screen " + d0),
            0);
  std::string err;
  // No --stop-after is given, so the traces can only match if loading stops where the save ends,
  // at 30 s.
  ASSERT_EQ(
      run_program_file(
          GAME, "--headless --load " + save + " --trace " + t1 + " --dump-screen " + d1, &err),
      0)
      << err;
  ASSERT_EQ(run_program_file(
                GAME, "--headless --keys " + save + " --trace " + t2 + " --dump-screen " + d2),
            0);
  EXPECT_EQ(read_file(t1), read_file(t0));
  EXPECT_EQ(read_file(d1), read_file(d0));
  EXPECT_EQ(read_file(t2), read_file(t0));
  EXPECT_EQ(read_file(d2), read_file(d0));
  // The saving run wrote no trace file, yet its digest must be that of the trace written here.
  EXPECT_EQ(sha256_of_file(t2), digest_in(save));

  // Going on from the loaded save is going on from the run cut at 30 s.
  const std::string on = temp_path("on.save"), through = temp_path("through.save");
  ASSERT_EQ(run_program_file(GAME, "--headless --load " + save + " --stop-after 60 --save " + on),
            0);
  ASSERT_EQ(
      run_program_file(GAME, "--headless --keys " + save + " --stop-after 60 --save " + through),
      0);
  EXPECT_EQ(digest_in(on), digest_in(through));
  // Shows that the run did go on past 30 s; two saves that both stopped there would pass the check
  // above.
  EXPECT_NE(digest_in(on), digest_in(save));
}

TEST(SaveState, WhatDoesNotReplayToTheSaveIsRefused) {
  const std::string save = temp_path("good.save");
  ASSERT_EQ(
      run_program_file(GAME, "--headless --keys " + PLAYED + " --stop-after 20 --save " + save), 0);
  const std::string text = read_text_file(save);
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    // If `from` is not in the text, find gives npos and replace throws, so a case cannot run
    // unedited by mistake.
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  auto other_version = [](std::string t) {
    // "# version " is 10 characters long, so `at` is where the version starts; what follows up to
    // the line's end is replaced.
    std::size_t at = t.find("# version ") + 10;
    return t.replace(at, t.find('\n', at) - at, "0.1");
  };
  const std::string digest = digest_in(save);
  // The first line with a time of 8 seconds and a fraction. It is cut to include its line end, so
  // that removing it leaves no blank line.
  std::string first_key = text.substr(text.find("\n8.") + 1);
  first_key = first_key.substr(0, first_key.find('\n') + 1);
  struct Case {
    std::string text;
    int status;
    std::string message;
  };
  // Status 1 is for a save that reads well but replays to another trace, status 2 for a text that
  // is not a well-formed save.
  const Case cases[] = {
      {edited(digest, std::string(64, '0')), 1, "its trace digest differs); not loaded"},
      {other_version(text), 0, ""},  // the digest decides, not the version
      {other_version(edited(digest, std::string(64, '0'))), 1, "it was made by Coilrunner 0.1"},
      {edited(first_key, ""), 1, "its trace digest differs"},
      {edited("# trace-sha256", "# sha"), 2, "not a save state"},
      {text + "99 a\n", 2, "a key after the save's end"},
  };
  for (const Case& c : cases) {
    const std::string path = temp_path("edited.save");
    write_text_file(path, c.text);
    std::string err;
    EXPECT_EQ(run_program_file(GAME, "--headless --load " + path, &err), c.status) << c.message;
    // An empty message is found in any text, so the case that loads checks its status only.
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  std::string err;
  // The save ends at 20 s, so stopping at 10 s would end the run before the saved moment is
  // reached.
  EXPECT_EQ(run_program_file(GAME, "--headless --load " + save + " --stop-after 10", &err), 2);
  EXPECT_NE(err.find("is before the end of"), std::string::npos) << err;
}

TEST(SaveState, SavesInAFolderAreNamedByTimeAndNeverReplaced) {
  const std::string dir = temp_path("saves");
  std::filesystem::create_directories(dir);
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026, and the name
  // starts with 202612.
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 22;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  std::string a, b, error;
  ASSERT_TRUE(write_save_into(dir, t, "first\n", a, error)) << error;
  ASSERT_TRUE(write_save_into(dir, t, "second\n", b, error)) << error;
  EXPECT_EQ(a, dir + "/20261222-140509.save");
  EXPECT_EQ(b, dir + "/20261222-140509-2.save");
  EXPECT_EQ(read_text_file(a), "first\n");
  // In ASCII '-' comes before '.', so comparing whole file names would put the "-2" save first;
  // the one written second must still count as newer.
  EXPECT_EQ(newest_save(dir), b);
  t.tm_min = 4;  // an older one written later does not count as the newest
  // `a` now takes the older path, ending in 140409.save, while `b` keeps the one expected to stay
  // newest.
  ASSERT_TRUE(write_save_into(dir, t, "older\n", a, error)) << error;
  EXPECT_EQ(newest_save(dir), b);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    files += e.path().extension() == ".save";
  // Counts all entries of the folder; more of them than .save files would mean something was left
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), files);  // no temporaries

  // A missing folder is not created: the write fails, and its error names the path.
  EXPECT_FALSE(write_save_into(dir + "/missing", t, "x\n", a, error));
  EXPECT_NE(error.find(dir + "/missing"), std::string::npos) << error;
  EXPECT_EQ(newest_save(dir + "/missing"), "");
}

}  // namespace
