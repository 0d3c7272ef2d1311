// SPDX-License-Identifier: MIT
// The high-score table kept in a file between runs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "run/score_file.h"
#include "support/test_support.h"

namespace {

HighScoreEntry entry(long score, int level, std::array<std::uint8_t, 4> initials) {
  HighScoreEntry e;
  e.hs_ten_thousands = std::int16_t(score / 10000);
  e.hs_units = std::int16_t(score % 10000);
  e.hs_level = std::int16_t(level);
  e.hs_initials = initials;
  return e;
}

// A table as a long game leaves it: every kind of initials the entry can store.
HighScores odd_table() {
  HighScores t;
  const std::array<std::uint8_t, 4> initials[] = {
      {'A', 'B', 'C', 0},  {'J', 0, 0, 0},   {0, 0, 0, 0},       {'A', 0, 'B', 0},
      {'"', '\\', ' ', 0}, {8, 27, 0xFF, 0}, {'-', '-', '-', 0}, {'x', 'y', 0, 0}};
  const long scores[] = {327679999, 123456, 5000, 5000, 4990, 100, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i)
    t.high_scores[std::size_t(i)] = entry(scores[i], i < 8 ? 128 - i : 0, initials[std::min(i, 6)]);
  t.high_scores[7].hs_initials = initials[7];
  return t;
}

bool same(const HighScores& a, const HighScores& b) {
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    const HighScoreEntry &x = a.high_scores[std::size_t(i)], &y = b.high_scores[std::size_t(i)];
    if (x.hs_units != y.hs_units || x.hs_ten_thousands != y.hs_ten_thousands ||
        x.hs_level != y.hs_level || x.hs_initials != y.hs_initials)
      return false;
  }
  return true;
}

std::string fresh_lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "0 0 \"---\"\n";
  return s;
}

TEST(ScoreFile, EveryTableComesBackAsItWas) {
  const HighScores table = odd_table();
  const std::string text = format_high_scores(table);
  EXPECT_EQ(text.substr(0, text.find('\n')), "coilrunner-high-scores 1");
  EXPECT_NE(text.find("\n327679999 128 \"ABC\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n4990 124 \"\\x22\\x5C \"\n"), std::string::npos) << text;
  HighScores back;
  std::string error;
  ASSERT_TRUE(parse_high_scores(text, back, error)) << error;
  EXPECT_TRUE(same(back, table));
}

TEST(ScoreFile, OnlyAWholeTableOfOursIsTaken) {
  const std::string head = "coilrunner-high-scores 1\n";
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", "empty"},
      {"\x89PNG\r\n", "not a Coilrunner high-score file"},
      {"coilrunner-high-scores 2\n" + fresh_lines(12), "written by another version of Coilrunner"},
      {head + fresh_lines(11), "11 entries instead of 12"},
      {head + fresh_lines(12) + "0 0 \"\"\n", "line 14: more than 12 entries"},
      {head + "5 1 \"A\"\n10 1 \"B\"\n" + fresh_lines(10), "line 3: scores out of order"},
      {head + "5 1 \"ABCD\"\n" + fresh_lines(11),
       "line 2: not an entry (score, level, \"initials\")"},
      {head + "5 1 ABC\n" + fresh_lines(11), "line 2: not an entry (score, level, \"initials\")"},
      {head + "5 1 \"\\x4\"\n" + fresh_lines(11),
       "line 2: not an entry (score, level, \"initials\")"},
      {head + "-5 1 \"A\"\n" + fresh_lines(11),
       "line 2: not an entry (score, level, \"initials\")"},
      {head + "5 99999 \"A\"\n" + fresh_lines(11),
       "line 2: not an entry (score, level, \"initials\")"},
      {head + "327680000 1 \"A\"\n" + fresh_lines(11),
       "line 2: not an entry (score, level, \"initials\")"},
  };
  for (const Case& c : cases) {
    HighScores t = odd_table();
    std::string error;
    EXPECT_FALSE(parse_high_scores(c.text, t, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(same(t, odd_table())) << "a refused text changes nothing";
  }
  // Comments, blank lines and a Windows line end are fine.
  HighScores t;
  std::string error;
  EXPECT_TRUE(parse_high_scores(head + "# mine\r\n\n" + fresh_lines(12), t, error)) << error;
}

HighScores fresh_table() {
  HighScores t;
  for (HighScoreEntry& e : t.high_scores) e.hs_initials = {'-', '-', '-', 0};
  return t;
}

HighScores with(HighScores t, const std::vector<HighScoreEntry>& entries) {
  for (const HighScoreEntry& e : entries) add_high_score(t, e);
  return t;
}

const HighScoreEntry OLD = entry(900, 2, {'O', 'L', 'D', 0});
const HighScoreEntry MINE = entry(500, 1, {'M', 'I', 'N', 0});
const HighScoreEntry OTHER = entry(500, 3, {'O', 'T', 'H', 0});
const HighScoreEntry LOW = entry(100, 1, {'L', 'O', 'W', 0});

TEST(ScoreFile, AMissingFileIsAFreshTableAndEachEntryIsSaved) {
  const std::string dir = temp_path("scores-missing");
  const std::string path = dir + "/sub/high-scores";
  ScoreFile f(path, "game");
  EXPECT_TRUE(f.read());
  HighScores t = fresh_table();
  f.restore(t);
  EXPECT_TRUE(same(t, fresh_table())) << "nothing read, nothing restored";
  t = with(t, {MINE});
  ASSERT_TRUE(f.write(t));  // the folders are made
  t = with(t, {OLD});
  ASSERT_TRUE(f.write(t));
  EXPECT_EQ(read_text_file(path), format_high_scores(t));
  // Beside it only the lock, no temporary file.
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir + "/sub"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"high-scores", "high-scores.lock"}));

  ScoreFile again(path, "game");
  EXPECT_TRUE(again.read());
  HighScores back;
  again.restore(back);
  EXPECT_TRUE(same(back, t));
}

// Another game on the same file (a second window, a headless run) may have saved its entries
// since this one read the table: each new entry goes into the table as the file holds it then.
TEST(ScoreFile, EachEntryIsMergedIntoTheTableAsTheFileHoldsItNow) {
  const std::string path = temp_path("scores-merged");
  const HighScores base = with(fresh_table(), {OLD});
  HighScores better;
  for (HighScoreEntry& e : better.high_scores) e = entry(1000, 1, {'T', 'O', 'P', 0});
  struct Case {
    const char* what;
    std::optional<HighScores> meanwhile;  // none: the file is gone
    HighScores saved;
  };
  const Case cases[] = {
      {"nobody else wrote", base, with(base, {MINE})},
      {"an equal score saved first stays above", with(base, {OTHER}), with(base, {OTHER, MINE})},
      {"a lower score saved first goes below", with(base, {LOW}), with(base, {LOW, MINE})},
      {"the file removed: a fresh table", std::nullopt, with(fresh_table(), {MINE})},
      {"twelve better scores: no place left", better, better},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_text_file(path, format_high_scores(base));
    ScoreFile f(path, "game");
    ASSERT_TRUE(f.read());
    HighScores game = fresh_table();
    f.restore(game);
    EXPECT_TRUE(same(game, base));
    if (c.meanwhile)
      write_text_file(path, format_high_scores(*c.meanwhile));
    else
      std::filesystem::remove(path);
    EXPECT_TRUE(f.write(with(game, {MINE})));
    EXPECT_EQ(read_text_file(path), format_high_scores(c.saved));
    EXPECT_FALSE(f.lost());
  }
}

// Something else put in the table's place while a game runs is never written over.
TEST(ScoreFile, ATableChangedIntoSomethingElseIsLeftAloneAndThePlayerTold) {
  const std::string path = temp_path("scores-changed");
  const std::string head2 = "coilrunner-high-scores 2\n" + fresh_lines(12);
  struct Case {
    std::string text;
    const char* reason;
  };
  const Case cases[] = {{"my shopping list\n", "not a Coilrunner high-score file"},
                        {head2, "written by another version of Coilrunner"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write_text_file(path, format_high_scores(fresh_table()));
    ScoreFile f(path, "game");
    ASSERT_TRUE(f.read());
    std::vector<std::string> told;
    f.on_lost([&](const std::string& line) { told.push_back(line); });
    HighScores game = fresh_table();
    f.restore(game);
    write_text_file(path, c.text);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.write(with(game, {MINE})));
    EXPECT_FALSE(f.write(with(game, {MINE, OLD})));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line = "the high scores of this game are not saved: " + path +
                             " is no longer a high-score table of this version (" + c.reason +
                             "); it is left as it is";
    EXPECT_EQ(err, "game: " + line + "\n") << "said once";
    EXPECT_EQ(told, std::vector<std::string>{line});
    EXPECT_TRUE(f.lost());
    EXPECT_EQ(read_text_file(path), c.text);
  }
}

// A table shared through a link, or with its group, stays shared: the link's target gets the
// entry, the links stay links, and the mode stays what the player set.
TEST(ScoreFile, ALinkedTableStaysLinkedAndKeepsItsMode) {
  namespace fs = std::filesystem;
  const std::string dir = temp_path("scores-linked");
  fs::create_directories(dir + "/shared");
  const std::string real = dir + "/shared/table";
  write_text_file(real, format_high_scores(fresh_table()));
  ASSERT_EQ(chmod(real.c_str(), 0664), 0);
  fs::create_symlink("shared/table", dir + "/link");
  fs::create_symlink(dir + "/link", dir + "/chain");
  fs::create_symlink("shared/new", dir + "/dangling");
  for (const char* name : {"link", "chain", "dangling"}) {
    SCOPED_TRACE(name);
    ScoreFile f(dir + "/" + name, "game");
    ASSERT_TRUE(f.read());
    HighScores game = fresh_table();
    f.restore(game);
    ASSERT_TRUE(f.write(with(game, {MINE})));
    EXPECT_TRUE(fs::is_symlink(dir + "/" + name));
  }
  EXPECT_EQ(read_text_file(real), format_high_scores(with(fresh_table(), {MINE, MINE})));
  EXPECT_EQ(fs::status(real).permissions(), fs::perms(0664));
  EXPECT_EQ(read_text_file(dir + "/shared/new"), format_high_scores(with(fresh_table(), {MINE})));
  EXPECT_TRUE(fs::exists(dir + "/shared/table.lock")) << "one lock, beside the target";
  EXPECT_FALSE(fs::exists(dir + "/link.lock"));
}

TEST(ScoreFile, ADamagedFileIsNeverWrittenOver) {
  for (const std::string& text :
       {std::string("my shopping list\n"), "coilrunner-high-scores 1\n" + fresh_lines(5)}) {
    const std::string path = temp_path("scores-damaged");
    write_text_file(path, text);
    ScoreFile f(path, "game");
    EXPECT_FALSE(f.read());
    EXPECT_FALSE(f.usable());
    HighScores t = odd_table();
    f.restore(t);
    EXPECT_TRUE(same(t, odd_table()));
    EXPECT_FALSE(f.write(t));
    EXPECT_EQ(read_text_file(path), text);
  }
}

// The built game, headless, keeping its table in a file across two runs.
const std::string GAME = COIL_GAME_EXE;

// Seed 1 without keys ends in game over with 500 points at about 38 s; the initials come
// after the entry's pause.
std::string hero_keys(const std::string& name, const std::string& initials) {
  const std::string keys = temp_path(name + ".keys");
  write_text_file(keys, "40 " + initials.substr(0, 1) + "\n40.5 " + initials.substr(1, 1) +
                            "\n41 " + initials.substr(2, 1) + "\n");
  return keys;
}
const std::string HERO_RUN = "--headless --seed 1 --stop-after 45 --keys ";

// Such a game; returns the screen at the end, with the table on it.
std::vector<std::uint8_t> hero_run(const std::string& name, const std::string& initials,
                                   const std::string& scores_option, std::string* err,
                                   int expected_status = 0) {
  const std::string dump = temp_path(name + ".screen");
  int status = run_program_file(
      GAME, HERO_RUN + hero_keys(name, initials) + " --dump-screen " + dump + " " + scores_option,
      err);
  EXPECT_EQ(status, expected_status) << *err;
  return read_file(dump);
}

TEST(ScoreFile, ASecondRunShowsTheFirstRunsEntryAboveItsOwn) {
  const std::string path = temp_path("kept-scores");
  std::string err;
  hero_run("first", "ABC", "--scores " + path, &err);
  EXPECT_EQ(err, "");
  std::vector<std::uint8_t> screen = hero_run("second", "XYZ", "--scores " + path, &err);
  EXPECT_EQ(err, "");
  // Equal scores: the older entry stays above.
  EXPECT_EQ(screen_text(screen, 6, 11, 3), "ABC");
  EXPECT_EQ(screen_text(screen, 7, 11, 3), "XYZ");
  EXPECT_EQ(screen_text(screen, 7, 17, 7), "0000500");
  EXPECT_EQ(screen_text(screen, 8, 11, 3), "---");

  // Without the option the table is the original's: fresh at every start.
  screen = hero_run("third", "XYZ", "", &err);
  EXPECT_EQ(screen_text(screen, 6, 11, 3), "XYZ");
  EXPECT_EQ(screen_text(screen, 7, 11, 3), "---");
  screen = hero_run("fourth", "XYZ", "--scores none", &err);
  EXPECT_EQ(screen_text(screen, 7, 11, 3), "---");

  // A file that is not ours: said once, a fresh table, and the file as it was.
  const std::string foreign = temp_path("foreign-scores");
  write_text_file(foreign, "not scores\n");
  screen = hero_run("fifth", "XYZ", "--scores " + foreign, &err);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("left as it is"), std::string::npos) << err;
  EXPECT_EQ(screen_text(screen, 6, 11, 3), "XYZ");
  EXPECT_EQ(read_text_file(foreign), "not scores\n");
}

TEST(ScoreFile, ARecordingReplaysFromTheTableItsGameStartedFrom) {
  const std::string path = temp_path("recorded-scores"), recording = temp_path("with-table.keys");
  std::string err;
  hero_run("table", "ABC", "--scores " + path, &err);
  const std::string table = read_text_file(path);
  const std::vector<std::uint8_t> played =
      hero_run("recorded", "XYZ", "--scores " + path + " --record " + recording, &err);
  EXPECT_EQ(screen_text(played, 7, 11, 3), "XYZ");
  EXPECT_NE(read_text_file(recording).find("\n# high-score 500 1 \"ABC\"\n"), std::string::npos)
      << read_text_file(recording);

  // The replay keeps no file: the one played with has only what the recorded game added.
  const std::string after = read_text_file(path);
  const std::string dump = temp_path("replayed.screen");
  ASSERT_EQ(
      run_program_file(GAME, "--headless --keys " + recording + " --dump-screen " + dump, &err), 0)
      << err;
  EXPECT_EQ(read_file(dump), played);
  EXPECT_EQ(read_text_file(path), after);
  EXPECT_NE(after, table);

  // A recording of a game that started from a fresh table has none.
  const std::string fresh = temp_path("fresh-table.keys");
  hero_run("fresh", "ABC", "--record " + fresh, &err);
  EXPECT_EQ(read_text_file(fresh).find("high-score"), std::string::npos);

  std::vector<std::string> comments = high_score_comments(odd_table());
  ASSERT_EQ(comments.size(), 12u);
  EXPECT_EQ(comments[0], "high-score 327679999 128 \"ABC\"");
  auto back = recorded_high_scores(comments, "game");
  ASSERT_TRUE(back);
  EXPECT_TRUE(same(*back, odd_table()));
  EXPECT_FALSE(recorded_high_scores({"seed 4", "end 3.000000000"}, "game"));
  comments.pop_back();
  EXPECT_FALSE(recorded_high_scores(comments, "game"));
}

// A game that goes on from a replayed moment (a load, a rewind) writes nothing while it
// replays: those entries were saved when they were played. What it enters afterwards is merged
// into whatever the file holds then.
TEST(ScoreFile, AGameGoneBackSavesOnlyWhatItEntersAfterTheReplay) {
  const std::string path = temp_path("resumed-scores");
  const HighScores start = with(fresh_table(), {OLD});
  struct Case {
    const char* what;
    const HighScores* started_from;  // null: a fresh table
    HighScores file_when_live;
  };
  const Case cases[] = {
      {"the file holds what the game saved when it was first played", &start, with(start, {MINE})},
      {"a fresh start", nullptr, with(fresh_table(), {MINE})},
      {"another game wrote the file meanwhile", &start, with(start, {OTHER})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path);
    bool replaying = true;
    ScoreFile f(path, "game");
    f.resume_from(c.started_from);
    f.write_nothing_while([&] { return replaying; });
    HighScores game = fresh_table();
    f.restore(game);
    EXPECT_TRUE(same(game, c.started_from ? *c.started_from : fresh_table()));
    game = with(game, {MINE});
    EXPECT_TRUE(f.write(game));
    EXPECT_FALSE(std::filesystem::exists(path));
    write_text_file(path, format_high_scores(c.file_when_live));
    replaying = false;
    EXPECT_TRUE(f.write(with(game, {LOW})));
    EXPECT_EQ(read_text_file(path), format_high_scores(with(c.file_when_live, {LOW})));
  }
}

// Games finishing together on one table (windows, headless runs) all keep their entries.
TEST(ScoreFile, GamesFinishingTogetherOnOneTableAllKeepTheirEntries) {
  const std::string path = temp_path("shared-scores");
  const std::vector<std::string> initials = {"AAA", "BBB", "CCC", "DDD", "EEE", "FFF"};
  std::string together;
  for (const std::string& who : initials) {
    const std::string base = temp_path("together-" + who);
    together += "('" + GAME + "' " + HERO_RUN + hero_keys("together-" + who, who) + " --scores " +
                path + " 2>" + base + ".err; echo $? >" + base + ".status) & ";
  }
  ASSERT_EQ(run_command(together + "wait"), 0);
  for (const std::string& who : initials) {
    const std::string base = temp_path("together-" + who);
    EXPECT_EQ(read_text_file(base + ".status"), "0\n") << who;
    EXPECT_EQ(read_text_file(base + ".err"), "") << who;
  }
  HighScores table;
  std::string error;
  ASSERT_TRUE(parse_high_scores(read_text_file(path), table, error)) << error;
  std::vector<std::string> kept;
  for (const HighScoreEntry& e : table.high_scores)
    if (e.hs_units == 500) kept.emplace_back(e.hs_initials.begin(), e.hs_initials.begin() + 3);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, initials) << read_text_file(path);
}

// A table that cannot be saved ends a headless run with status 1 and the reason, once. Making a
// full filesystem needs root (a small tmpfs); elsewhere the test is skipped.
TEST(ScoreFile, AFullDiskIsStatusOneWithTheReason) {
  const std::string dir = temp_path("full-disk");
  const SmallTmpfs disk(dir);
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  const std::string path = dir + "/high-scores", table = format_high_scores(fresh_table());
  write_text_file(path, table);
  write_text_file(dir + "/high-scores.lock", "");
  disk.fill();
  std::string err;
  hero_run("full-disk", "ABC", "--scores " + path, &err, 1);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("game: cannot save the high scores: " + path + ": ", 0), 0u) << err;
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  EXPECT_EQ(read_text_file(path), table);
  std::vector<std::string> names;  // no temporary left
  for (auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"filler", "high-scores", "high-scores.lock"}));
}

}  // namespace
