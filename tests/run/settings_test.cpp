// SPDX-License-Identifier: MIT
// The settings file and the player's folders.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run/settings.h"
#include "run/user_dirs.h"
#include "support/test_support.h"

namespace {

// Turns settings text, command-line arguments and environment values into options and paths, then
// compares each result or error text exactly. Settings cases run either straight on text or
// through a whole option read, where the file comes first and the command line overrides it. One
// test starts the real programs, because only that shows the exit status and the message a user
// gets. Folder cases feed a made-up environment to the lookup code, so the user's real home and
// variables play no part.
constexpr ProgramInfo GAME = {"game", "", true, false, nullptr};

// The file name given here is only a label for error messages; no file is opened. The home folder
// is fixed, so a leading ~ in a value always expands to /home/p.
bool apply(const std::string& text, Options& o, std::string& error) {
  return apply_settings(text, "coilrunner.conf", "/home/p", GAME, o, error);
}

// Here settings is the path of a file, not its text as in apply. The arguments are taken by value,
// so putting the program name in front, where argv[0] belongs, leaves the caller's list alone.
bool read(std::vector<const char*> args, const std::string& settings, Options& o,
          std::string& error) {
  args.insert(args.begin(), "game");
  return read_options(int(args.size()), args.data(), GAME, settings, "/home/p", o, error);
}

TEST(Settings, EverySettingIsTheOptionOfItsName) {
  Options o;
  std::string error;
  // The lines mix the accepted layouts: comment, blank line, indentation, trailing tab, a CRLF
  // ending, and = with or without spaces. The space inside the font name must survive the
  // trimming.
  ASSERT_TRUE(
      apply("# my settings\n"
            "\n"
            "scale = 2\n"
            "  fullscreen\n"
            "no-aspect\t\n"
            "mute\r\n"
            "volume=40\n"
            "strict-keys\n"
            "font = /usr/share/fonts/my font.psf\n"
            "speed = 1.5\n"
            "pause-when-inactive\n"
            "scores = ~/games/scores\n"
            "screenshot-dir = shots\n"
            "scores-server = http://127.0.0.1:8080\n"
            "no-gamepad\n",
            o, error))
      << error;
  EXPECT_EQ(o.scores_server, "http://127.0.0.1:8080");
  EXPECT_EQ(o.scale, 2);
  EXPECT_TRUE(o.fullscreen && o.no_aspect && o.mute && o.strict_keys && o.pause_when_inactive &&
              o.no_gamepad);
  EXPECT_EQ(o.volume, 40);
  EXPECT_EQ(o.font, "/usr/share/fonts/my font.psf");
  EXPECT_EQ(o.speed, 1.5);
  EXPECT_EQ(o.scores, "/home/p/games/scores");
  // A relative path stays as written, while the ~ in scores above was replaced by the home folder.
  EXPECT_EQ(o.screenshot_dir, "shots");
  // The title reads the same file and leaves the game's own settings to it.
  constexpr ProgramInfo TITLE = {"title", "", false, true, nullptr};
  Options t;
  ASSERT_TRUE(apply_settings("scores-server = http://127.0.0.1:8080\nscale = 3\n", "c", "/home/p",
                             TITLE, t, error))
      << error;
  // Success together with an empty value means the title skips this setting without calling it
  // unknown, so one file can serve both programs.
  EXPECT_EQ(t.scores_server, "");
  EXPECT_EQ(t.scale, 3);
}

TEST(Settings, AWrongLineNamesTheFileAndTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"scale = 2\nzoom = 3\n", "coilrunner.conf: line 2: unknown setting 'zoom'"},
      {"# run headless\nheadless\n", "coilrunner.conf: line 2: unknown setting 'headless'"},
      {"seed = 4\n", "coilrunner.conf: line 1: unknown setting 'seed'"},
      {"--scale = 2\n", "coilrunner.conf: line 1: unknown setting '--scale'"},
      {"= 2\n", "coilrunner.conf: line 1: unknown setting ''"},
      {"\n\nscale = 0\n", "coilrunner.conf: line 3: bad value '0' for scale: a whole number 1..16"},
      {"volume = loud\n",
       "coilrunner.conf: line 1: bad value 'loud' for volume: a percentage 0..100"},
      {"scale\n", "coilrunner.conf: line 1: option scale needs a value N"},
      {"mute = yes\n", "coilrunner.conf: line 1: option mute takes no value"},
      {"font =\n", "coilrunner.conf: line 1: bad value '' for font: a file name"},
      // The value is quoted as written, even when it holds the option's name.
      {"volume = --volume\n",
       "coilrunner.conf: line 1: bad value '--volume' for volume: a percentage 0..100"},
  };
  for (const auto& [text, expected] : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(apply(text, o, error)) << text;
    EXPECT_EQ(error, expected);
  }
}

TEST(Settings, TheCommandLineWinsAndSomeRunsNeverReadTheFile) {
  const std::string file = temp_path("settings.conf");
  // Only volume is also given on the command line, so 70 must replace 30 while scale and mute
  // still come from the file.
  write_text_file(file, "scale = 2\nvolume = 30\nmute\n");
  Options o;
  std::string error;
  ASSERT_TRUE(read({"--volume", "70"}, file, o, error)) << error;
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.volume, 70);
  EXPECT_TRUE(o.mute);

  for (std::vector<const char*> args :
       {std::vector<const char*>{"--no-config"}, {"--headless", "--stop-after", "1"}, {"--help"}}) {
    Options p;
    ASSERT_TRUE(read(args, file, p, error)) << error;
    // Zero is the value of an option nobody set; the file would have made it 2.
    EXPECT_EQ(p.scale, 0) << args[0];
    EXPECT_FALSE(p.mute) << args[0];
  }
  // No file is no settings; a bad command line is reported before the file is looked at.
  Options p;
  EXPECT_TRUE(read({}, temp_path("no-such.conf"), p, error));
  EXPECT_FALSE(read({"--scale", "x"}, file, p, error));
  EXPECT_EQ(error, "bad value 'x' for --scale: a whole number 1..16");
  // The file is now broken on purpose: reading it must fail, so the success with --no-config below
  // proves it was not read.
  write_text_file(file, "zoom\n");
  EXPECT_FALSE(read({}, file, p, error));
  EXPECT_EQ(error, file + ": line 1: unknown setting 'zoom'");
  EXPECT_TRUE(read({"--no-config"}, file, p, error));
}

TEST(Settings, TheProgramsReadTheFileAndSayWhereItIs) {
  const std::string config = temp_path("settings-config");
  std::filesystem::create_directories(config + "/coilrunner");
  write_text_file(config + "/coilrunner/coilrunner.conf", "# bad\nvolume = 400\n");
  for (const char* exe : {COIL_GAME_EXE, COIL_TITLE_EXE}) {
    std::string err;
    // Going through env sets the variable for the child program alone and leaves this test process
    // unchanged.
    EXPECT_EQ(run_program_file("env", std::string("XDG_CONFIG_HOME=") + config + " " + exe, &err),
              2);
    // The message starts with the bare program name, cut out after the last slash; the path must
    // contain one, since strrchr returns null otherwise.
    EXPECT_EQ(err, std::string(std::strrchr(exe, '/') + 1) + ": " + config +
                       "/coilrunner/coilrunner.conf: line 2: bad value '400' for volume: a "
                       "percentage 0..100\n");
    // The same bad file is still in place, so status 0 shows that a headless run ignores it.
    EXPECT_EQ(run_program_file("env",
                               std::string("XDG_CONFIG_HOME=") + config + " " + exe +
                                   " --headless --stop-after 0.1",
                               &err),
              0)
        << err;
  }
  const std::string help = temp_path("settings-help.txt");
  const std::string game = COIL_GAME_EXE;
  ASSERT_EQ(run_command("'" + game + "' --help >'" + help + "'"), 0);
  EXPECT_NE(read_text_file(help).find("coilrunner/coilrunner.conf"), std::string::npos);
}

// A missing name gives null, as getenv does, while a name set to nothing gives an empty string.
// The pointers lead into the map held by the returned callable, so they are good only while that
// callable lives.
EnvLookup fake_env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

TEST(UserDirs, BaseDirectoriesFollowTheDesktopRules) {
  UserDirs d = user_dirs(fake_env({{"HOME", "/home/p"}}));
  EXPECT_EQ(settings_path(d), "/home/p/.config/coilrunner/coilrunner.conf");
  EXPECT_EQ(high_scores_path(d), "/home/p/.local/state/coilrunner/high-scores");
  EXPECT_EQ(window_state_path(d), "/home/p/.local/state/coilrunner/window");
  EXPECT_EQ(d.pictures, "/home/p/Pictures");

  // Relative or empty values do not count.
  d = user_dirs(
      fake_env({{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "rel"}, {"XDG_STATE_HOME", ""}}));
  EXPECT_EQ(d.config_home, "/home/p/.config");
  EXPECT_EQ(d.state_home, "/home/p/.local/state");

  const std::string config = temp_path("dirs-config");
  std::filesystem::create_directories(config);
  // This file is looked up in the configured folder, not in ~/.config, and its $HOME becomes the
  // HOME of the fake environment.
  write_text_file(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  d = user_dirs(
      fake_env({{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", config}, {"XDG_STATE_HOME", "/s"}}));
  EXPECT_EQ(settings_path(d), config + "/coilrunner/coilrunner.conf");
  EXPECT_EQ(high_scores_path(d), "/s/coilrunner/high-scores");
  EXPECT_EQ(d.pictures, "/home/p/Bilder");
}

TEST(UserDirs, ThePicturesFolderIsReadAsDataOnly) {
  // An empty result means no usable path. Accepted values lose their trailing slash and escaping
  // backslashes, and the last of several entries wins, so /a then /b gives /b. A value must be
  // quoted and start with / or exactly $HOME, which is why $HOMEX fails.
  const std::pair<const char*, const char*> cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"", "/home/p/Pictures"},
      {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_PICTURES_DIR = \"/data/pics/\"  \n",
       "/data/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"", "/home/p/My \"Pics\""},
      {"XDG_PICTURES_DIR=\"$HOME\"", "/home/p"},
      {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"", "/b"},
      // Anything a shell would do more with is no path.
      {"XDG_PICTURES_DIR=\"$(rm -rf ~)\"", ""},
      {"XDG_PICTURES_DIR=\"`id`\"", ""},
      {"XDG_PICTURES_DIR=\"$USER/pics\"", ""},
      {"XDG_PICTURES_DIR=\"$HOMEX/pics\"", ""},
      {"XDG_PICTURES_DIR=$HOME/pics", ""},
      {"XDG_PICTURES_DIR=\"pics\"", ""},
      {"XDG_PICTURES_DIRS=\"/x\"", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(pictures_dir_from(text, "/home/p"), expected) << text;
}

TEST(UserDirs, WhichFilesARunKeeps) {
  UserDirs d = user_dirs(fake_env({{"HOME", "/home/p"}}));
  Options window, headless;
  headless.headless = true;
  EXPECT_EQ(scores_file(window, d), "/home/p/.local/state/coilrunner/high-scores");
  // Without a scores option a headless run keeps no scores, so automated runs leave the player's
  // table alone.
  EXPECT_EQ(scores_file(headless, d), "");
  // The word none switches the file off and is not taken as a file name.
  window.scores = headless.scores = "none";
  EXPECT_EQ(scores_file(window, d), "");
  EXPECT_EQ(scores_file(headless, d), "");
  // A path given explicitly counts even for a headless run.
  window.scores = headless.scores = "/tmp/s";
  EXPECT_EQ(scores_file(window, d), "/tmp/s");
  EXPECT_EQ(scores_file(headless, d), "/tmp/s");

  // The window makes the folder when it is missing (the F12 tests).
  EXPECT_EQ(screenshot_folder(window, d), "/home/p/Pictures/coilrunner");
  // A chosen folder is used exactly as given; only the default one gets a coilrunner subfolder.
  window.screenshot_dir = temp_path("shots");
  EXPECT_EQ(screenshot_folder(window, d), window.screenshot_dir);
}

}  // namespace
