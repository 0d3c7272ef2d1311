// SPDX-License-Identifier: MIT
#include "run/options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "run/files.h"
#include "run/output_file.h"
#include "run/server_address.h"
#include "run/user_dirs.h"

#include "frontends/video/video_formats.h"

namespace {

// Turns a command line into Options, stopping at the first thing wrong with one error text, and
// turns options back into help text and arguments. OPTION_TABLE is the centre: read_argument looks
// a name up in it, then apply_option checks whether a value belongs there and calls the row's
// setter. A setter returns nullptr, or a phrase saying what a good value would be. Once the whole
// line is read, the checks across options run: the key script, the output files, then the
// combinations.
bool parse_int(const char* s, long lo, long hi, long& v) {
  if (!s || !*s) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  v = std::strtol(s, &end, 10);
  // The end test refuses trailing text: "12x" stops at the x. A number too big for long sets
  // errno. v is already written at this point, so on false its value means nothing.
  return errno == 0 && *end == 0 && v >= lo && v <= hi;
}

// The same steps as parse_int, for fractions. strtod also reads "inf" and "nan", which the
// isfinite test turns away. lo and hi themselves are accepted.
bool parse_real(const char* s, double lo, double hi, double& v) {
  if (!s || !*s) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s, &end);
  return errno == 0 && *end == 0 && std::isfinite(v) && v >= lo && v <= hi;
}

// How the options set Options: switches and file names alike, the numbers each its own way.
template <bool Options::*flag>
const char* set_switch(Options& o, const std::string&) {
  // The value is ignored; the parameter is there so that a switch fits the same apply slot of
  // OptionRow as the other setters.
  o.*flag = true;
  return nullptr;
}

// The shared setter for file names, with the member chosen at compile time. An empty value, as
// from "--wav=", is refused because an empty string in Options stands for an option that was not
// given.
template <std::string Options::*file>
const char* set_file(Options& o, const std::string& value) {
  if (value.empty()) return "a file name";
  o.*file = value;
  return nullptr;
}

// Seconds of emulated time, as nanoseconds.
bool parse_seconds(const std::string& value, std::uint64_t& ns) {
  double x = 0;
  if (!parse_real(value.c_str(), 0, 1e7, x)) return false;
  // "1.5" gives 1500000000. The limit of 1e7 seconds makes at most 1e16 ns, which fits the long
  // long that llround returns.
  ns = std::uint64_t(std::llround(x * 1e9));
  return true;
}

const char* set_stop_after(Options& o, const std::string& value) {
  std::uint64_t ns = 0;
  if (!parse_seconds(value, ns)) return "seconds from 0 up";
  o.stop_after_ns = ns;
  return nullptr;
}

// parse_seconds writes its result only on success, so it can be handed the member itself.
const char* set_video_from(Options& o, const std::string& value) {
  return parse_seconds(value, o.video_from_ns) ? nullptr : "seconds from 0 up";
}

// The range is that of 16 bits, so the cast loses nothing: 65536 is refused and does not wrap to
// 0.
const char* set_seed(Options& o, const std::string& value) {
  long n = 0;
  if (!parse_int(value.c_str(), 0, 65535, n)) return "a number 0..65535";
  o.seed = std::uint16_t(n);
  return nullptr;
}

// The lower limit is above 0, so a speed that gets through here is never zero or negative.
const char* set_speed(Options& o, const std::string& value) {
  double x = 0;
  if (!parse_real(value.c_str(), 0.1, 100, x)) return "a number 0.1..100";
  o.speed = x;
  return nullptr;
}

// A whole number lo..hi into `to`; otherwise `why`, what the value should have been.
const char* set_whole(int& to, const std::string& value, long lo, long hi, const char* why) {
  long n = 0;
  if (!parse_int(value.c_str(), lo, hi, n)) return why;
  // The callers' limits all lie far inside int, so narrowing from long is exact.
  to = int(n);
  return nullptr;
}

const char* set_scale(Options& o, const std::string& value) {
  return set_whole(o.scale, value, 1, 16, "a whole number 1..16");
}

const char* set_run_ahead(Options& o, const std::string& value) {
  return set_whole(o.run_ahead, value, 0, 2, "a whole number 0..2");
}

const char* set_volume(Options& o, const std::string& value) {
  return set_whole(o.volume, value, 0, 100, "a percentage 0..100");
}

// An empty value skips the ending test, so that set_file reports a missing file name and not a
// wrong ending.
const char* set_video(Options& o, const std::string& value) {
  if (!value.empty() && !video_format_known(value))
    return "a file name ending in .mp4, .webm or .webp";
  return set_file<&Options::video>(o, value);
}

const char* set_video_size(Options& o, const std::string& value) {
  int w = 0, h = 0;
  char tail = 0;
  // %c matches only if something follows the height, so the count must be exactly 2: "960x720"
  // gives 2, "960x720p" gives 3 and "960" gives 1. An odd side, as in 961x720, is refused too.
  if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 32 || h < 32 || w > 3840 ||
      h > 2160 || w % 2 || h % 2)
    return "even width and height, 32x32..3840x2160";
  // Both are stored only after every test has passed, so a refused size never changes just one of
  // them.
  o.video_w = w;
  o.video_h = h;
  return nullptr;
}

// What check_scores_server leaves in why is not used; the fixed phrase fits the message that
// apply_option builds.
const char* set_scores_server(Options& o, const std::string& value) {
  std::string why;
  if (!check_scores_server(value, why))
    return "an address http://HOST[:PORT] (https is not supported)";
  o.scores_server = value;
  return nullptr;
}

using enum Takers;
using enum ValueKind;

// Parsing and help both walk this table, so a row is enough for an option to be accepted and
// listed, and the row order is the help order. Nothing but the row's setter looks at the value
// itself, so range checks belong there. An option that writes a file also needs an entry in
// outputs_apart, and one that should reach passed_on_options needs a line there.
constexpr OptionRow OPTION_TABLE[] = {
    {"--headless", nullptr, both, none, nullptr, false,
     "no window and no audio device; keys come from --keys", set_switch<&Options::headless>},
    {"--stop-after", nullptr, both, seconds, "S", false,
     "end the run when the emulated clock reaches S seconds", set_stop_after},
    {"--seed", nullptr, both, number, "N", false,
     "the value the tick counter starts from, 0..65535 (default: the real clock)", set_seed},
    {"--keys", nullptr, both, file, "FILE", false,
     "key script ('-' for standard input): lines 'SECONDS KEY'", set_file<&Options::keys>},
    {"--record", nullptr, both, file, "FILE", false,
     "write every key that reaches the keyboard buffer, as a key script",
     set_file<&Options::record>},
    {"--screenshot", nullptr, both, file, "FILE", false,
     "when the run ends, write the screen as a 320x200 PNG", set_file<&Options::screenshot>},
    {"--dump-screen", nullptr, both, file, "FILE", false,
     "when the run ends, write the 16384 bytes of screen memory", set_file<&Options::dump_screen>},
    {"--wav", nullptr, both, file, "FILE", false,
     "write everything the speaker played as a WAV file", set_file<&Options::wav>},
    {"--trace", nullptr, game, file, "FILE", false, "write one JSON line per game tick",
     set_file<&Options::trace>},
    {"--game", nullptr, title, file, "PATH", false,
     "the game program to start (default: the one beside this program)", set_file<&Options::game>},
    {"--speed", nullptr, both, number, "X", true, "real-time pace, 1 = the original PC (0.1..100)",
     set_speed},
    {"--scale", nullptr, both, number, "N", true,
     "window size as a whole multiple of the picture (1..16)", set_scale},
    {"--fullscreen", nullptr, both, none, nullptr, true,
     "start in fullscreen (F11 or Alt+Enter toggles)", set_switch<&Options::fullscreen>},
    {"--no-aspect", nullptr, both, none, nullptr, true,
     "square pixels instead of the monitor's 4:3 picture", set_switch<&Options::no_aspect>},
    {"--pause-when-inactive", nullptr, both, none, nullptr, true,
     "time stands still while the window has no focus or is minimised",
     set_switch<&Options::pause_when_inactive>},
    {"--mute", nullptr, both, none, nullptr, true,
     "start with the sound output off (Ctrl+M turns it on)", set_switch<&Options::mute>},
    {"--volume", nullptr, both, number, "V", true, "sound volume in percent, 0..100", set_volume},
    {"--run-ahead", nullptr, both, number, "N", true,
     "show the run N frames ahead of its clock, 0..2: keys are seen sooner", set_run_ahead},
    {"--strict-keys", nullptr, both, none, nullptr, true,
     "arrow keys give 0, as on the original, instead of a, z, k, l",
     set_switch<&Options::strict_keys>},
    {"--font", nullptr, both, file, "FILE", true,
     "the 8x8 PSF console font to use as the character set", set_file<&Options::font>},
    {"--video", nullptr, both, file, "FILE", false,
     "write the run as a video: .mp4 (H.264, AAC), .webm (VP9, Opus), .webp", set_video},
    {"--video-size", nullptr, both, size, "WxH", false,
     "the video's picture size (default 960x720)", set_video_size},
    {"--video-from", nullptr, both, seconds, "S", false,
     "start the video at S seconds of emulated time (default 0)", set_video_from},
    {"--save", nullptr, game, file, "FILE", false, "when the run ends, write a save state of it",
     set_file<&Options::save>},
    {"--load", nullptr, game, file, "FILE", false,
     "replay a save state to its end, check it, and go on from there", set_file<&Options::load>},
    {"--continue", nullptr, game, none, nullptr, false,
     "with --keys: replay the script at once, then play on in the window",
     set_switch<&Options::play_on>},
    {"--watch", nullptr, game, none, nullptr, false,
     "with --continue: replay at the original pace, then play on", set_switch<&Options::watch>},
    {"--scores", nullptr, both, file, "FILE", true,
     "keep the high-score table in FILE; 'none': for this run only", set_file<&Options::scores>},
    {"--scores-server", nullptr, game, address, "URL", true,
     "send every finished game that enters the table to the score server at URL",
     set_scores_server},
    {"--screenshot-dir", nullptr, both, folder, "DIR", true,
     "where F12 saves screenshots (default: Pictures/coilrunner)",
     set_file<&Options::screenshot_dir>},
    {"--no-gamepad", nullptr, both, none, nullptr, true, "leave game controllers alone",
     set_switch<&Options::no_gamepad>},
    {"--no-config", nullptr, both, none, nullptr, false, "do not read the settings file",
     set_switch<&Options::no_config>},
    {"--help", "-h", both, none, nullptr, false, "show this help and exit",
     set_switch<&Options::help>},
    {"--version", "-V", both, none, nullptr, false, "show the version and exit",
     set_switch<&Options::version>},
};

// A switch has no value name and every other option has one; each name is there once.
consteval bool well_formed(std::span<const OptionRow> table) {
  for (std::size_t a = 0; a < table.size(); ++a) {
    const OptionRow& row = table[a];
    // apply_option adds value_name to its message without a null test, which works only because a
    // row that wants a value is sure to have a name for it.
    if ((row.kind == none) != (row.value_name == nullptr)) return false;
    // Starting at a + 1 compares each pair of long names once and no row with itself. The
    // string_view makes it compare the text, not the pointers.
    for (std::size_t b = a + 1; b < table.size(); ++b)
      if (std::string_view(row.name) == table[b].name) return false;
  }
  return true;
}
// A row that breaks these rules stops the build.
static_assert(well_formed(OPTION_TABLE));

// The keys the window keeps for itself, in both programs.
constexpr const char* WINDOW_KEYS_HELP =
    "Window keys (the program never sees them):\n"
    "  F11, Alt+Enter      fullscreen on or off\n"
    "  F12                 screenshot coilrunner-DATE-TIME.png in the screenshot folder\n"
    "  Ctrl+M              sound output on or off\n"
    "  Ctrl+Up, Ctrl+Down  volume up or down by 10 %\n"
    "  F5                  save the game so far (a save state in the saves folder)\n"
    "  F9                  load the newest save state\n"
    "  F8                  take back the last five seconds (again: five more)\n"
    "A game controller steers as the arrow keys do; Start is Esc, A is Enter.\n";

// Where the options may also come from.
constexpr const char* SETTINGS_HELP =
    "Settings file: $XDG_CONFIG_HOME/coilrunner/coilrunner.conf (~/.config/coilrunner/...),\n"
    "lines 'name = value' or 'name' with the long names of the window, sound and keyboard\n"
    "options; the command line wins. Window runs keep the high scores and the window's size\n"
    "and place in $XDG_STATE_HOME/coilrunner/ (~/.local/state/coilrunner/).\n";

}  // namespace

// The span points at a static table, so it stays valid for the whole run.
std::span<const OptionRow> option_table() { return OPTION_TABLE; }

// find_option and options_help both ask here, so an option left out of a program's help is also
// refused there as unknown.
bool offered(const OptionRow& row, const ProgramInfo& info) {
  // The game is the program with --trace, the title the one with --game.
  switch (row.takers) {
    case Takers::game: return info.has_trace;
    case Takers::title: return info.has_game;
    case Takers::both: break;
  }
  return true;
}

// Checks that a value is there exactly when the row wants one, then runs the row's setter. A null
// value means none was given, which differs from an empty one: "--keys" at the end of the line
// needs a value, while "--keys=" has a bad one. shown is the name used in messages. The table's
// setters refuse before they write, so a bad value leaves o as it was.
bool apply_option(const OptionRow& row, const std::string& shown, const std::string* value,
                  Options& o, std::string& error) {
  if (row.kind != ValueKind::none && !value) {
    error = "option " + shown + " needs a value " + row.value_name;
    return false;
  }
  if (row.kind == ValueKind::none && value) {
    error = "option " + shown + " takes no value";
    return false;
  }
  // Setters take a string, so a switch is handed an empty one.
  const std::string given = value ? *value : std::string();
  // The setter's phrase ends the message: 70000 for --seed gives "bad value '70000' for --seed: a
  // number 0..65535".
  if (const char* good = row.apply(o, given)) {
    error = "bad value '" + given + "' for " + shown + ": " + good;
    return false;
  }
  return true;
}

namespace {

// A name must match in full, so "--vol" finds nothing. An option this program does not take gives
// nullptr as well, such as --game where has_game is false.
const OptionRow* find_option(const std::string& name, const ProgramInfo& info) {
  for (const OptionRow& row : OPTION_TABLE)
    if ((name == row.name || (row.short_name && name == row.short_name)) && offered(row, info))
      return &row;
  return nullptr;
}

// One option from argv[i], with its value from "--name=value" or the next argument.
bool read_argument(int argc, const char* const* argv, int& i, const ProgramInfo& info, Options& o,
                   std::string& error) {
  std::string name = argv[i];
  std::optional<std::string> value;
  // Only a name starting with "--" is split, and at its first '=': "--font=a=b.psf" gives --font
  // and "a=b.psf". "-h=1" stays whole and matches no row.
  if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
    // The value has to be copied out before resize cuts it off the name.
    value = name.substr(eq + 1);
    name.resize(eq);
  }
  const OptionRow* row = find_option(name, info);
  if (!row) {
    error = "unknown option '" + name + "' (try --help)";
    return false;
  }
  // The next argument is taken whatever it looks like, so "--keys -" works and "--volume --mute"
  // fails on the value "--mute". i is the caller's loop counter; moving it on keeps the value from
  // being read as an option.
  if (row->kind != ValueKind::none && !value && i + 1 < argc) value = argv[++i];
  // With row->name, messages show the long name even when the short one was typed.
  return apply_option(*row, row->name, value ? &*value : nullptr, o, error);
}

// Turns away only a directory. A missing file passes this test, and so does "-", which stands for
// standard input. The error_code form of is_directory reports failure without throwing.
bool key_script_readable(const Options& o, std::string& error) {
  std::error_code ec;
  if (o.keys.empty() || o.keys == "-" || !std::filesystem::is_directory(o.keys, ec)) return true;
  error = "bad value '" + o.keys + "' for --keys: a directory, not a key script";
  return false;
}

// The files the player keeps between runs, which no output may write over.
struct KeptFile {
  const char* what;
  // Empty when there is no such file to protect; outputs_apart skips those entries.
  std::string path;
};
// The table named by --scores and the default one are both listed, so the same description can
// appear twice. "none" is a keyword and not a file, so it becomes an empty path.
std::vector<KeptFile> kept_files(const Options& o) {
  const UserDirs dirs = user_dirs();
  // The default table stays the player's in a run that keeps another or none.
  std::vector<KeptFile> kept = {{"the high-score table", o.scores == "none" ? "" : o.scores},
                                {"the high-score table", high_scores_path(dirs)},
                                {"the settings file", settings_path(dirs)},
                                {"the remembered window", window_state_path(dirs)}};
  // The table is written where its links lead; the path as given when they cannot be followed.
  for (KeptFile& k : kept) {
    std::string target, ignored;
    if (!k.path.empty() && follow_links(k.path, target, ignored)) k.path = target;
  }
  return kept;
}

// No two outputs may name the same file, nor an output a kept file.
bool outputs_apart(const Options& o, std::string& error) {
  // Each option's name is paired with a pointer to its value, so that a message can say which
  // option clashes. An output missing from this list is compared with nothing.
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--record", &o.record}, {"--screenshot", &o.screenshot}, {"--dump-screen", &o.dump_screen},
      {"--wav", &o.wav},       {"--trace", &o.trace},           {"--video", &o.video},
      {"--save", &o.save},
  };
  for (std::size_t a = 0; a < std::size(outputs); ++a) {
    for (std::size_t b = a + 1; b < std::size(outputs); ++b) {
      const std::string &x = *outputs[a].second, &y = *outputs[b].second;
      // Options that were not given are empty and must not count as naming the same file.
      if (x.empty() || y.empty() || !same_output(x, y)) continue;
      error = std::string(outputs[a].first) + " and " + outputs[b].first + " name the same file '" +
              y + "'";
      return false;
    }
  }
  // The kept files come after the outputs have been compared with each other, and the first clash
  // ends the check. --wav aimed at the settings file is reported as an output that "would write
  // over the settings file".
  for (const KeptFile& k : kept_files(o)) {
    for (const auto& [option, path] : outputs) {
      if (k.path.empty() || path->empty() || !same_output(*path, k.path)) continue;
      error = std::string(option) + " '" + *path + "' would write over " + k.what;
      return false;
    }
  }
  return true;
}

// The options that need or exclude others.
bool options_agree(const Options& o, std::string& error) {
  // A run without a window needs a stop time, a key script or a save state. The first rule that
  // matches sets error and falls through to the return false at the end; only the last else
  // returns true. --continue with --load ends at the key script message, since --load already
  // excludes --keys.
  if (o.headless && !o.stop_after_ns && o.keys.empty() && o.load.empty())
    error = "--headless needs --stop-after S or a key script (--keys FILE)";
  else if (!o.load.empty() && !o.keys.empty())
    error = "--load and --keys cannot be used together: a save state is the run's keys";
  else if (o.play_on && o.headless)
    error = "--continue plays on in the window, not with --headless";
  else if (o.play_on && o.keys.empty())
    error = "--continue needs a key script to replay (--keys FILE)";
  else if (o.watch && !o.play_on)
    error = "--watch goes with --continue";
  else
    return true;
  return false;
}

// Reads from left to right, so a repeated option overwrites the earlier value: "--volume 10
// --volume 50" leaves 50. The checks across options wait for the end because they need the final
// values.
bool parse_arguments(int argc, const char* const* argv, const ProgramInfo& info, Options& o,
                     std::string& error) {
  for (int i = 1; i < argc; ++i) {
    // Tested before read_argument, which would report "--" as an unknown option. As the last
    // argument it is accepted and does nothing.
    if (!std::strcmp(argv[i], "--")) {
      // The end of the options; the programs take no other arguments.
      if (i + 1 == argc) break;
      error = std::string("unexpected argument '") + argv[i + 1] + "' (try --help)";
      return false;
    }
    if (!read_argument(argc, argv, i, info, o, error)) return false;
  }
  // Help and version skip the checks below, so "--headless --help" works without a stop time. A
  // bad option after --help is still an error, because the loop has read the whole line by now.
  if (o.help || o.version) return true;
  // The first check to fail stops the rest, so error holds a single message.
  return key_script_readable(o, error) && outputs_apart(o, error) && options_agree(o, error);
}

}  // namespace

// Options read before the failing one stay set in o, so after false the caller should go by error
// alone.
bool parse_options(int argc, const char* const* argv, const ProgramInfo& info, Options& o,
                   std::string& error) {
  if (parse_arguments(argc, argv, info, o, error)) return true;
  error = printable(error);  // the values quoted in it may hold any byte
  return false;
}

// Gives "-h, --help" for a row with a short name and "--seed N" for one with a value.
std::string option_usage(const OptionRow& row) {
  std::string usage = row.short_name ? std::string(row.short_name) + ", " : "";
  usage += row.name;
  if (row.value_name) usage += std::string(" ") + row.value_name;
  return usage;
}

std::string options_help(const ProgramInfo& info) {
  std::string out =
      std::string("Usage: ") + info.name + " [OPTION]...\n" + info.summary + "\n\nOptions:\n";
  for (const OptionRow& row : OPTION_TABLE) {
    if (!offered(row, info)) continue;
    std::string left = "  " + option_usage(row);
    // Pads to 25 columns, or to one space past the entry if that is longer. "  --seed N" has 10
    // characters and gets 15 spaces. Without the size + 1, resize would cut a long entry short.
    left.resize(std::max<std::size_t>(left.size() + 1, 25), ' ');
    out += left + row.help + "\n";
  }
  if (info.extra_help) out += std::string("\n") + info.extra_help;
  out += std::string("\n") + WINDOW_KEYS_HELP;
  out += std::string("\n") + SETTINGS_HELP;
  return out;
}

// Writes settings back as arguments that parse_options can read. A setting is left out when it
// equals the value tested on its line. Name and value are separate entries, and since
// read_argument takes the next argument as it stands, a file name with spaces or a leading dash
// needs no quoting.
std::vector<std::string> passed_on_options(const Options& o) {
  std::vector<std::string> args;
  if (o.headless) args.push_back("--headless");
  if (o.speed != 1.0) {
    char buf[32];
    // %g drops trailing zeros: 2.5 becomes "2.5", where std::to_string would give "2.500000".
    std::snprintf(buf, sizeof buf, "%g", o.speed);
    args.insert(args.end(), {"--speed", buf});
  }
  // 0 is outside the range --scale accepts, so writing it would make the reader refuse the whole
  // line.
  if (o.scale) args.insert(args.end(), {"--scale", std::to_string(o.scale)});
  if (o.fullscreen) args.push_back("--fullscreen");
  if (o.no_aspect) args.push_back("--no-aspect");
  if (o.pause_when_inactive) args.push_back("--pause-when-inactive");
  if (o.strict_keys) args.push_back("--strict-keys");
  if (o.mute) args.push_back("--mute");
  // Volume 0 is a real setting that has to be written, so the test is against 100 and not against
  // 0.
  if (o.volume != 100) args.insert(args.end(), {"--volume", std::to_string(o.volume)});
  if (o.run_ahead) args.insert(args.end(), {"--run-ahead", std::to_string(o.run_ahead)});
  if (!o.font.empty()) args.insert(args.end(), {"--font", o.font});
  // "none" is passed on like a file name, so it keeps its meaning for the reader.
  if (!o.scores.empty()) args.insert(args.end(), {"--scores", o.scores});
  if (!o.screenshot_dir.empty()) args.insert(args.end(), {"--screenshot-dir", o.screenshot_dir});
  if (o.no_gamepad) args.push_back("--no-gamepad");
  if (o.no_config) args.push_back("--no-config");
  return args;
}
