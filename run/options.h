// SPDX-License-Identifier: MIT
// The machine's command-line options, shared by both programs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/pc/text.h"  // printable, for the run's messages

struct Options {
  bool headless = false;
  std::optional<std::uint64_t> stop_after_ns;
  std::optional<std::uint16_t> seed;
  std::string keys;  // key script, "-" for standard input
  std::string record;
  std::string screenshot;
  std::string dump_screen;
  std::string wav;
  std::string trace;  // game only
  std::string game;   // title only: the game program to start
  std::string font;
  double speed = 1.0;
  int scale = 0;  // 0: fit the desktop
  bool fullscreen = false;
  bool no_aspect = false;
  bool pause_when_inactive = false;  // window without focus or minimised: time stands still
  bool mute = false;
  int volume = 100;   // percent
  int run_ahead = 0;  // frames the window shows ahead of its clock
  bool strict_keys = false;
  // The window's place, from the program before (0 x 0: a window of its own size).
  int window_x = 0, window_y = 0, window_w = 0, window_h = 0;
  std::string scores;          // high-score file, "none" for none; empty: the default
  std::string screenshot_dir;  // where F12 writes; empty: the pictures folder
  std::string scores_server;   // game only: where finished games go (http://...); empty: none
  bool no_gamepad = false;
  bool no_config = false;  // the settings file is not read
  bool help = false;
  bool version = false;
  // Replays: video export and save states (docs/replays.md).
  std::string video;
  int video_w = 960, video_h = 720;
  std::uint64_t video_from_ns = 0;  // the video starts at this emulated time
  std::string save;                 // game only
  std::string load;                 // game only
  bool play_on = false;             // --continue: the key script replayed, then the player's
  bool watch = false;               // --continue at the original pace

  bool operator==(const Options&) const = default;
};

struct ProgramInfo {
  const char* name;        // "game" or "title"
  const char* summary;     // one line for --help
  bool has_trace;          // --trace
  bool has_game;           // --game PATH
  const char* extra_help;  // printed after the options (the keys of play), may be null
};

// Which programs take an option.
enum class Takers { both, game, title };

// What an option's value is: none for a switch; files and folders may start with "~/" in the
// settings file.
enum class ValueKind { none, file, folder, number, seconds, size, address };

// One option. The parser, the settings file, --help and the checks of the manual page and
// the completion all read the one table of these.
struct OptionRow {
  const char* name;        // "--scale"
  const char* short_name;  // "-h", or null
  Takers takers;
  ValueKind kind;
  const char* value_name;  // "N" in --help and the manual; null for a switch
  bool setting;            // the settings file may set it, as the name without the dashes
  const char* help;        // its line in --help
  // Sets the option from its value (empty for a switch). A bad value leaves `o` as it was
  // and gives what a good one is; a good one gives null.
  const char* (*apply)(Options& o, const std::string& value);
};

// Every option of both programs, in the order of --help.
std::span<const OptionRow> option_table();

bool offered(const OptionRow& row, const ProgramInfo& info);

// The option as --help and the manual show it: "-h, --help", "--keys FILE".
std::string option_usage(const OptionRow& row);

// Applies one option, as the user wrote its name (`shown`: "--scale" on the command line,
// "scale" in the settings file); `value` is null when none was given.
bool apply_option(const OptionRow& row, const std::string& shown, const std::string* value,
                  Options& o, std::string& error);

// Parses argv; on a bad option or value returns false with a one-line `error`. Two outputs
// naming the same file, and a key script that is a directory, are bad values too.
bool parse_options(int argc, const char* const* argv, const ProgramInfo& info, Options& out,
                   std::string& error);

// The options text of --help.
std::string options_help(const ProgramInfo& info);

// The window, pace, keyboard, sound and font options as arguments, for a program started by
// this one.
std::vector<std::string> passed_on_options(const Options& o);
