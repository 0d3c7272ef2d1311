// SPDX-License-Identifier: MIT
// The files the player keeps (the high-score table, the settings, the remembered window): no
// output may write over one, however it is named; and the lock that updates of the table take.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run/files.h"
#include "run/options.h"
#include "support/test_support.h"

namespace {

constexpr ProgramInfo GAME = {"game", "", true, false, nullptr};
constexpr ProgramInfo TITLE = {"title", "", false, true, nullptr};

bool parse(const ProgramInfo& info, std::vector<std::string> args, std::string& error) {
  std::vector<const char*> argv = {"prog"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  Options o;
  return parse_options(int(argv.size()), argv.data(), info, o, error);
}

TEST(KeptFiles, NoOutputWritesOverOneHoweverItIsNamed) {
  namespace fs = std::filesystem;
  const std::string dir = temp_path("kept-names");
  const std::string config = dir + "/config", state = dir + "/state";
  fs::create_directories(config + "/coilrunner");
  fs::create_directories(state + "/coilrunner");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  const std::string table = dir + "/table", hard = dir + "/hard", link = dir + "/link",
                    dangling = dir + "/dangling", later = dir + "/later";
  write_text_file(table, "coilrunner-high-scores 1\n");
  fs::create_hard_link(table, hard);
  fs::create_symlink("table", link);
  fs::create_symlink("later", dangling);  // the table is made where the link leads
  const std::string settings = config + "/coilrunner/coilrunner.conf";
  write_text_file(settings, "mute\n");
  // The output is the last option; `kept` is what it would write over (null: accepted).
  struct Case {
    const ProgramInfo* info;
    std::vector<std::string> args;
    const char* kept;
  };
  const char* const TABLE = "the high-score table";
  const Case cases[] = {
      {&GAME, {"--scores", table, "--record", table}, TABLE},
      {&GAME,
       {"--headless", "--stop-after", "1", "--scores", table, "--wav", dir + "/./table"},
       TABLE},
      {&GAME, {"--scores", link, "--trace", table}, TABLE},
      {&GAME, {"--scores", table, "--trace", link}, TABLE},
      {&GAME, {"--scores", table, "--screenshot", hard}, TABLE},
      {&GAME, {"--scores", dangling, "--dump-screen", later}, TABLE},
      {&TITLE, {"--scores", table, "--screenshot", table}, TABLE},
      // The default table, also in a run that keeps another or none; the settings file, also
      // when --no-config leaves it unread; the window's remembered place.
      {&GAME,
       {"--headless", "--stop-after", "1", "--record", state + "/coilrunner/high-scores"},
       TABLE},
      {&GAME, {"--scores", "none", "--save", state + "/coilrunner/high-scores"}, TABLE},
      {&GAME,
       {"--no-config", "--wav", config + "/coilrunner/../coilrunner/coilrunner.conf"},
       "the settings file"},
      {&TITLE, {"--screenshot", state + "/coilrunner/window"}, "the remembered window"},
      // Apart.
      {&GAME, {"--scores", table, "--record", dir + "/table2"}, nullptr},
      {&GAME, {"--scores", "none", "--record", dir + "/none"}, nullptr},
      {&GAME, {"--scores", table, "--wav", "-"}, nullptr},
      {&GAME, {"--scores", dir + "/missing", "--record", dir + "/missing2"}, nullptr},
  };
  for (const Case& c : cases) {
    const std::string& option = c.args[c.args.size() - 2];
    const std::string& output = c.args.back();
    SCOPED_TRACE(option + " " + output);
    std::string error;
    EXPECT_EQ(parse(*c.info, c.args, error), c.kept == nullptr) << error;
    if (c.kept) {
      EXPECT_EQ(error, option + " '" + output + "' would write over " + c.kept);
    }
  }
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_STATE_HOME");
}

// One holder at a time; never through a link or into a FIFO's open that waits.
TEST(KeptFiles, TheTablesLockHasOneHolderAndIsAlwaysAPlainFile) {
  namespace fs = std::filesystem;
  const std::string dir = temp_path("kept-lock");
  const std::string path = dir + "/sub/table.lock";
  std::string error;
  {
    FileLock first;
    ASSERT_TRUE(first.take(path, 0, error)) << error;  // the folders are made
    FileLock second;
    EXPECT_FALSE(second.take(path, 30, error));
    EXPECT_EQ(error, path + ": still locked by another run after 0 s");
  }
  FileLock again;
  EXPECT_TRUE(again.take(path, 0, error)) << "let go with its holder: " << error;

  const std::string fifo = dir + "/fifo.lock", link = dir + "/link.lock";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(dir + "/elsewhere", link);
  FileLock on_fifo, on_link;
  EXPECT_FALSE(on_fifo.take(fifo, 0, error));
  EXPECT_EQ(error, fifo + ": not a regular file");
  EXPECT_FALSE(on_link.take(link, 0, error));
  EXPECT_FALSE(fs::exists(dir + "/elsewhere"));
}

}  // namespace
