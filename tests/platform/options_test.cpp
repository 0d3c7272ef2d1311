// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "platform/options.h"

namespace {

// Checks how argument lists become an Options value, what error text a mistake gives, and which
// settings are turned back into arguments for the next program. Two program descriptions are used
// because an option known to one program can be unknown to the other. Each list goes through
// parse(), which supplies the program name, into a fresh Options, and passed_on_options then works
// from the parsed result alone.
constexpr ProgramInfo GAME = {"game", "", true, false, nullptr};
constexpr ProgramInfo TITLE = {"title", "", false, true, nullptr};

// The list is taken by value, so inserting the program name changes a copy and not the caller's
// table. {"--seed"} reaches parse_options as {"prog", "--seed"} with a count of 2. No null pointer
// follows the last argument, so the count alone marks the end.
bool parse(const ProgramInfo& info, std::vector<const char*> args, Options& o, std::string& error) {
  args.insert(args.begin(), "prog");
  return parse_options(int(args.size()), args.data(), info, o, error);
}

TEST(Options, ReadsEveryOption) {
  Options o;
  std::string error;
  // The list mixes both ways to give a value: as the next argument, and joined with an equals sign
  // as in --screenshot=s.png.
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
}

TEST(Options, BadOptionsAreOneLineErrors) {
  struct Case {
    const ProgramInfo* info;
    std::vector<const char*> args;
    const char* error;
  };
  // The texts are compared whole, so a change to the parser's wording or limits has to be made
  // here too. "7x" must be refused and not read as 7, and --headless alone is refused although the
  // option itself is valid.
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
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(parse(*c.info, c.args, o, error)) << c.args[0];
    EXPECT_EQ(error, c.error);
    // Guards the table as well: a line break written into an expected text would pass the
    // comparison above.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(Options, PassedOnAreTheWindowSoundAndFontOptionsOnly) {
  Options o;
  std::string error;
  // The title accepts all of these options, but the seed, the screenshot, the game and the sound
  // file must drop out of the result.
  ASSERT_TRUE(parse(TITLE,
                    {"--scale", "2", "--mute", "--font", "f.psf", "--seed", "3", "--screenshot",
                     "s.png", "--game", "g", "--wav", "w.wav"},
                    o, error));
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
  // --screenshot-dir=shots went in as one argument and comes out as two. The vectors are compared
  // in order.
  EXPECT_EQ(passed_on_options(o),
            (std::vector<std::string>{"--scores", "none", "--screenshot-dir", "shots",
                                      "--no-gamepad", "--no-config"}));
}

}  // namespace
