// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run/options.h"
#include "support/test_support.h"

namespace {

// Runs argument lists through parse_options and compares the filled Options, or the exact error
// text, with what is expected. The two ProgramInfo values matter because an option one program
// takes can be unknown to the other. The parse helper builds the argv for the tests, while the
// Options and the error string belong to the caller. The last tests leave argument lists behind
// and walk option_table(): its rows are applied one by one, then turned into usage strings that
// must equal those read from the manual page and from docs/options.md.
constexpr ProgramInfo GAME = {"game", "", true, false, nullptr};
constexpr ProgramInfo TITLE = {"title", "", false, true, nullptr};

// Takes the list by value, so putting the program name in slot 0 leaves a case table unchanged. No
// null pointer follows the last argument; the count alone marks the end.
bool parse(const ProgramInfo& info, std::vector<const char*> args, Options& o, std::string& error) {
  args.insert(args.begin(), "prog");
  return parse_options(int(args.size()), args.data(), info, o, error);
}

TEST(Options, ReadsEveryOption) {
  Options o;
  std::string error;
  // One value is joined with "=" and the others stand as arguments of their own, so both spellings
  // pass through the same parse.
  ASSERT_TRUE(parse(GAME,
                    {"--headless",    "--stop-after", "2.5",      "--seed",   "7",
                     "--keys",        "k.txt",        "--record", "r.txt",    "--screenshot=s.png",
                     "--dump-screen", "d.bin",        "--wav",    "w.wav",    "--trace",
                     "t.jsonl",       "--speed",      "2",        "--scale",  "3",
                     "--fullscreen",  "--no-aspect",  "--mute",   "--volume", "40",
                     "--strict-keys", "--font",       "f.psf"},
                    o, error))
      << error;
  EXPECT_TRUE(o.headless);
  // Seconds may have a fraction and are held as whole nanoseconds: 2.5 becomes 2,500,000,000. The
  // dereference relies on the ASSERT above having ended the test if parsing failed.
  EXPECT_EQ(*o.stop_after_ns, 2'500'000'000u);
  EXPECT_EQ(*o.seed, 7);
  EXPECT_EQ(o.keys, "k.txt");
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.trace, "t.jsonl");
  EXPECT_EQ(o.speed, 2.0);
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.fullscreen && o.no_aspect && o.mute && o.strict_keys);
  EXPECT_EQ(o.volume, 40);
  EXPECT_EQ(o.font, "f.psf");

  Options v;
  // The upper-case ending shows that the check for .mp4 ignores case while the name is kept as
  // typed. The size is split at the "x" into width and height.
  ASSERT_TRUE(
      parse(GAME, {"--video", "RUN.MP4", "--video-size", "320x240", "--save", "s"}, v, error))
      << error;
  EXPECT_EQ(v.video, "RUN.MP4");
  EXPECT_EQ(v.video_w, 320);
  EXPECT_EQ(v.video_h, 240);
  EXPECT_EQ(v.save, "s");
}

TEST(Options, BadOptionsAreOneLineErrors) {
  struct Case {
    const ProgramInfo* info;
    std::vector<const char*> args;
    const char* error;
  };
  // The texts are compared whole, so a changed wording must be changed here too. An option of the
  // other program reads exactly like a misspelt one. When two outputs clash, the path quoted is
  // the later option's spelling: "f" and "./f" give './f'.
  const Case cases[] = {
      {&GAME, {"--bogus"}, "unknown option '--bogus' (try --help)"},
      {&TITLE, {"--trace", "t"}, "unknown option '--trace' (try --help)"},
      {&GAME, {"--game", "g"}, "unknown option '--game' (try --help)"},
      {&GAME, {"--seed"}, "option --seed needs a value N"},
      {&GAME, {"--seed", "70000"}, "bad value '70000' for --seed: a number 0..65535"},
      {&GAME, {"--seed", "7x"}, "bad value '7x' for --seed: a number 0..65535"},
      {&GAME, {"--stop-after", "-1"}, "bad value '-1' for --stop-after: seconds from 0 up"},
      {&GAME, {"--speed", "0"}, "bad value '0' for --speed: a number 0.1..100"},
      {&GAME, {"--scale", "2.5"}, "bad value '2.5' for --scale: a whole number 1..16"},
      {&GAME, {"--volume", "101"}, "bad value '101' for --volume: a percentage 0..100"},
      {&GAME, {"--mute=1"}, "option --mute takes no value"},
      {&GAME, {"--headless"}, "--headless needs --stop-after S or a key script (--keys FILE)"},
      {&GAME, {"--keys="}, "bad value '' for --keys: a file name"},
      {&GAME,
       {"--video", "run.avi"},
       "bad value 'run.avi' for --video: a file name ending in .mp4, .webm or .webp"},
      {&GAME,
       {"--video-size", "961x720"},
       "bad value '961x720' for --video-size: even width and height, 32x32..3840x2160"},
      {&GAME,
       {"--video-size", "960x720x"},
       "bad value '960x720x' for --video-size: even width and height, 32x32..3840x2160"},
      {&TITLE, {"--load", "s.save"}, "unknown option '--load' (try --help)"},
      {&GAME,
       {"--headless", "--load", "s.save", "--keys", "k"},
       "--load and --keys cannot be used together: a save state is the run's keys"},
      {&GAME, {"--continue"}, "--continue needs a key script to replay (--keys FILE)"},
      {&GAME,
       {"--headless", "--keys", "k", "--continue"},
       "--continue plays on in the window, not with --headless"},
      {&GAME, {"--keys", "k", "--watch"}, "--watch goes with --continue"},
      {&TITLE, {"--keys", "k", "--continue"}, "unknown option '--continue' (try --help)"},
      {&GAME, {"--keys", "/tmp"}, "bad value '/tmp' for --keys: a directory, not a key script"},
      {&GAME, {"--record", "f", "--trace", "./f"}, "--record and --trace name the same file './f'"},
      {&GAME, {"--wav", "-", "--trace", "-"}, "--wav and --trace name the same file '-'"},
      {&TITLE,
       {"--screenshot", "/tmp/x/../s", "--dump-screen", "/tmp/s"},
       "--screenshot and --dump-screen name the same file '/tmp/s'"},
      {&GAME, {"-x"}, "unknown option '-x' (try --help)"},
      {&GAME, {"-h=1"}, "unknown option '-h=1' (try --help)"},
      {&GAME, {"--help=1"}, "option --help takes no value"},
      {&TITLE, {"--video-from"}, "option --video-from needs a value S"},
      {&GAME, {"-hV"}, "unknown option '-hV' (try --help)"},
      // "--" ends the options, and the programs take no other arguments.
      {&GAME, {"--", "--mute"}, "unexpected argument '--mute' (try --help)"},
      {&TITLE, {"--mute", "--", "file"}, "unexpected argument 'file' (try --help)"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so nothing a failed parse has already set reaches the next one.
    Options o;
    std::string error;
    EXPECT_FALSE(parse(*c.info, c.args, o, error)) << c.args[0];
    EXPECT_EQ(error, c.error);
    // Holds the table to the rule as well: an expected text with a newline in it could match
    // above, but would fail here.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(Options, TwoDevicesOrTwoFilesAreNotTheSameOutput) {
  Options o;
  std::string error;
  EXPECT_TRUE(
      parse(GAME, {"--wav", "/dev/null", "--trace", "/dev/null", "--record", "a"}, o, error))
      << error;
  // Only outputs are held against each other here: "a" is both the key script read and the
  // recording written, and the parse accepts it.
  EXPECT_TRUE(parse(GAME, {"--record", "a", "--trace", "b", "--keys", "a"}, o, error)) << error;
}

TEST(Options, MessagesShowControlBytesAndBrokenUtf8Escaped) {
  // The control-byte literal is split in two because a \x escape takes in every hex digit after
  // it: "\x01b" would be the single byte 0x1B. Only the offending bytes are escaped, so the "[2J"
  // after an ESC stays as it is.
  const std::pair<std::string, std::string> cases[] = {
      {"plain text", "plain text"},
      {"a\x01"
       "b\x7F",
       "a\\x01b\\x7F"},
      {"\x1b[2J", "\\x1B[2J"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // UTF-8 passes
      {"\xC2\x9B", "\\xC2\\x9B"},                                // a C1 control in UTF-8
      {"\xC3", "\\xC3"},                                         // cut short
      {"\xC0\xAF", "\\xC0\\xAF"},                                // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                       // a surrogate
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(printable(in), out) << in;
}

TEST(Options, ShortFormsAndTheEndOfTheOptions) {
  struct Case {
    std::vector<const char*> args;
    bool help, version, mute;
  };
  // Asking for help or the version is a successful parse that sets a flag, and the options beside
  // it still count: "--mute -h" sets both. A lone "--" is no error and sets nothing.
  const Case cases[] = {
      {{"-h"}, true, false, false},          {{"-V"}, false, true, false},
      {{"--mute", "-h"}, true, false, true}, {{"--mute", "--"}, false, false, true},
      {{"--"}, false, false, false},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse(GAME, c.args, o, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(o.help, c.help) << c.args[0];
    EXPECT_EQ(o.version, c.version) << c.args[0];
    EXPECT_EQ(o.mute, c.mute) << c.args[0];
  }
  const std::string help = options_help(GAME);
  // The newline, the indent and the space after the name tie the match to the start of a help
  // line, so a mention of --help inside another option's text does not count.
  EXPECT_NE(help.find("\n  -h, --help "), std::string::npos) << help;
  EXPECT_NE(help.find("\n  -V, --version "), std::string::npos) << help;
}

TEST(Options, PassedOnAreTheWindowSoundAndFontOptionsOnly) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse(TITLE,
                    {"--scale", "2", "--mute", "--font", "f.psf", "--seed", "3", "--screenshot",
                     "s.png", "--game", "g", "--wav", "w.wav"},
                    o, error));
  // The list is built from the parsed Options. A value follows its option as an element of its
  // own, and a flag stands alone. The seed, the screenshot, the game and the sound file were
  // accepted too, but are left out.
  EXPECT_EQ(passed_on_options(o),
            (std::vector<std::string>{"--scale", "2", "--mute", "--font", "f.psf"}));
}

}  // namespace

namespace {

TEST(Options, TheTitleHandsOnWhereTheGameKeepsItsFiles) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse(TITLE,
                    {"--scores", "none", "--screenshot-dir=shots", "--no-gamepad", "--no-config"},
                    o, error))
      << error;
  // "--screenshot-dir=shots" went in as one argument and comes out as two, because the list is put
  // together from the parsed values and not copied from the command line.
  EXPECT_EQ(passed_on_options(o),
            (std::vector<std::string>{"--scores", "none", "--screenshot-dir", "shots",
                                      "--no-gamepad", "--no-config"}));
}

}  // namespace

namespace {

// Each option sets something, and no two set the same: a row pointing at another's member
// shows here.
TEST(Options, EveryOptionSetsAPartOfItsOwn) {
  // Entry i is the result of row i of the table, which is how the message below finds the other
  // option's name. The ASSERT in the loop keeps the two in step.
  std::vector<Options> set;
  for (const OptionRow& row : option_table()) {
    // Indexed by the number of the row's kind, so the order must follow that enumeration. A new
    // kind needs a sample at its place, or the lookup reads past the end.
    const std::string samples[] = {"", "x.mp4", "d", "2", "1", "64x64", "http://127.0.0.1:8080"};
    const std::string value = samples[int(row.kind)];
    Options o;
    std::string error;
    ASSERT_TRUE(apply_option(row, row.name, row.value_name ? &value : nullptr, o, error))
        << row.name << ": " << error;
    // The sample has to differ from the option's default; one equal to it would fail here although
    // the row is right.
    EXPECT_NE(o, Options{}) << row.name;
    // Rows of one kind get the same sample, so two that set the same member end up with equal
    // Options.
    for (std::size_t i = 0; i < set.size(); ++i)
      EXPECT_NE(o, set[i]) << row.name << " and " << option_table()[i].name;
    set.push_back(o);
  }
}

// The options a document describes, each as "--keys FILE", with " (game)" or " (title)" when
// it says that only that program takes it.
std::string documented(std::string usage, const std::string& text, const char* game_only,
                       const char* title_only) {
  if (text.find(game_only) != std::string::npos) usage += " (game)";
  if (text.find(title_only) != std::string::npos) usage += " (title)";
  return usage;
}

// The manual page: the tags of the OPTIONS section's paragraphs (".BI \-\-keys " FILE"").
std::set<std::string> manual_options(std::string page) {
  // Drops the backslash of each "\-", so that "\-\-keys" reads "--keys". The search goes on from
  // the same place, which now holds the dash.
  for (auto at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at))
    page.erase(at, 1);
  // The section ends at the next heading; starting one character on keeps its own heading from
  // being found. Without a later heading the length is too large and substr stops at the end of
  // the page. Without an OPTIONS heading substr throws.
  const auto from = page.find("\n.SH OPTIONS\n");
  const std::string section = page.substr(from, page.find("\n.SH ", from + 1) - from);
  std::set<std::string> out;
  for (auto at = section.find("\n.TP\n"); at != std::string::npos;) {
    // The 5 is the length of "\n.TP\n". After the last paragraph `next` is npos, which makes
    // substr take the remainder and then ends the loop.
    const auto next = section.find("\n.TP\n", at + 1);
    std::istringstream paragraph(section.substr(at + 5, next - at - 5));
    at = next;
    std::string macro, tag, word, rest;
    // Takes the font macro off the tag line. What is left of that line is the tag, and everything
    // after it is the description.
    paragraph >> macro;
    std::getline(paragraph, tag);
    std::getline(paragraph, rest, '\0');
    std::istringstream words(tag);
    std::string usage;
    // std::quoted reads `" FILE"` as one word with its leading space, which is then cut off:
    // `--keys " FILE"` gives "--keys FILE". Words before the long name are dropped because `usage`
    // is still empty.
    while (words >> std::quoted(word)) {
      word.erase(0, word.find_first_not_of(' '));
      if (word.rfind("--", 0) == 0)
        usage = word;  // the long name, also after a short one ("-h, --help")
      else if (!usage.empty())
        usage += " " + word;
    }
    // The phrase looked for below may be broken over two lines of the page.
    for (char& c : rest) c = c == '\n' ? ' ' : c;
    out.insert(documented(usage, rest, "The game program only", "The title only"));
  }
  return out;
}

// docs/options.md: the first column of its table of options, and "game only" in the second.
std::set<std::string> docs_options(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| `--", 0) != 0) continue;
    // The search starts past the bar that opens the row. `meaning` keeps the bar that opens the
    // second cell, which the phrases below include.
    const auto cell_end = line.find('|', 1);
    const std::string cell = line.substr(0, cell_end), meaning = line.substr(cell_end);
    for (auto at = cell.find('`'); at != std::string::npos; at = cell.find('`', at + 1)) {
      const auto end = cell.find('`', at + 1);
      // Only the first 14 characters are searched, so "game only" counts at the head of the
      // meaning and not in the middle of a sentence.
      out.insert(documented(cell.substr(at + 1, end - at - 1), meaning.substr(0, 14), "| game only",
                            "| title only"));
      // Moves to the closing backtick, so the next search finds the opening of another name in the
      // same cell.
      at = end;
    }
  }
  return out;
}

TEST(Options, TheManualAndTheDocsDescribeEveryOptionAndNoOther) {
  std::set<std::string> expected;
  for (const OptionRow& row : option_table()) {
    // A flag gets no trailing space, since the strings must match the documents' exactly.
    std::string usage = std::string(row.name) + (row.value_name ? " " : "") +
                        (row.value_name ? row.value_name : "");
    if (row.takers == Takers::game) usage += " (game)";
    if (row.takers == Takers::title) usage += " (title)";
    expected.insert(usage);
  }
  const std::string source = COIL_SOURCE_DIR;
  // Whole sets are compared: an option left undescribed fails, and so does a described one that
  // the table lacks.
  EXPECT_EQ(manual_options(read_text_file(source + "/packaging/coilrunner.6")), expected);
  EXPECT_EQ(docs_options(read_text_file(source + "/docs/options.md")), expected);
}

}  // namespace
