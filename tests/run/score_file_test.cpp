// SPDX-License-Identifier: MIT
// The high-score table kept in a file between runs.
#include <gtest/gtest.h>

#include <filesystem>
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

TEST(ScoreFile, AMissingFileIsAFreshTableAndEachSaveReplacesItWhole) {
  const std::string dir = temp_path("scores-missing");
  const std::string path = dir + "/sub/high-scores";
  ScoreFile f(path, "game");
  EXPECT_TRUE(f.read());
  HighScores t = odd_table();
  f.restore(t);
  EXPECT_TRUE(same(t, odd_table())) << "nothing read, nothing restored";
  ASSERT_TRUE(f.write(t));  // the folders are made
  t.high_scores[0].hs_initials = {'Z', 0, 0, 0};
  ASSERT_TRUE(f.write(t));
  EXPECT_EQ(read_text_file(path), format_high_scores(t));
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir + "/sub")) ++files;
  EXPECT_EQ(files, 1);

  ScoreFile again(path, "game");
  EXPECT_TRUE(again.read());
  HighScores back;
  again.restore(back);
  EXPECT_TRUE(same(back, t));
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
// after the entry's pause. Returns the screen at the end, with the table on it.
std::vector<std::uint8_t> hero_run(const std::string& name, const std::string& initials,
                                   const std::string& scores_option, std::string* err) {
  std::string keys = temp_path(name + ".keys"), dump = temp_path(name + ".screen");
  write_text_file(keys, "40 " + initials.substr(0, 1) + "\n40.5 " + initials.substr(1, 1) +
                            "\n41 " + initials.substr(2, 1) + "\n");
  int status = run_program_file(GAME,
                                "--headless --seed 1 --stop-after 45 --keys " + keys +
                                    " --dump-screen " + dump + " " + scores_option,
                                err);
  EXPECT_EQ(status, 0) << *err;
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

// A game that goes on from a replayed moment (a load, a rewind) writes nothing while it replays,
// and afterwards only over the table it had: a file changed meanwhile is left as it is.
TEST(ScoreFile, AGameGoneBackWritesOnlyOverTheTableItHad) {
  const std::string path = temp_path("resumed-scores");
  const HighScores start = odd_table();
  HighScores entered = start, other = start, later = start;
  entered.high_scores[6] = entry(50, 3, {'N', 'E', 'W', 0});
  other.high_scores[6] = entry(60, 2, {'O', 'T', 'H', 0});
  later.high_scores[6] = entry(70, 4, {'L', 'A', 'T', 0});
  struct Case {
    const char* what;
    const HighScores* started_from;  // null: a fresh table
    const HighScores* file_when_live;
    bool written;
  };
  const Case cases[] = {
      {"the file holds what the game wrote when it was first played", &start, &entered, true},
      {"a fresh start, and the file is what the game wrote", nullptr, &entered, true},
      {"another game wrote the file meanwhile", &start, &other, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path);
    bool replaying = true;
    ScoreFile f(path, "game");
    f.resume_from(c.started_from, [&] { return replaying; });
    EXPECT_TRUE(f.write(entered));  // replayed: it was written when it was played
    EXPECT_FALSE(std::filesystem::exists(path));
    write_text_file(path, format_high_scores(*c.file_when_live));
    replaying = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(f.write(later), c.written);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_text_file(path), format_high_scores(c.written ? later : *c.file_when_live));
    if (!c.written) {
      EXPECT_NE(err.find("are not saved: " + path + " has changed"), std::string::npos) << err;
    }
  }
}

}  // namespace
