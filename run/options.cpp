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

#include "run/output_file.h"

#include "frontends/video/video_formats.h"

namespace {

bool parse_int(const char* s, long lo, long hi, long& v) {
  if (!s || !*s) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtol(s, &end, 10);
  return errno == 0 && *end == 0 && v >= lo && v <= hi;
}

bool parse_real(const char* s, double lo, double hi, double& v) {
  if (!s || !*s) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s, &end);
  return errno == 0 && *end == 0 && std::isfinite(v) && v >= lo && v <= hi;
}

struct OptionDef {
  const char* name;
  const char* arg;  // null for a flag
  const char* help;
};

constexpr OptionDef OPTION_DEFS[] = {
    {"--headless", nullptr, "no window and no audio device; keys come from --keys"},
    {"--stop-after", "S", "end the run when the emulated clock reaches S seconds"},
    {"--seed", "N", "the value the tick counter starts from, 0..65535 (default: the real clock)"},
    {"--keys", "FILE", "key script ('-' for standard input): lines 'SECONDS KEY'"},
    {"--record", "FILE", "write every key that reaches the keyboard buffer, as a key script"},
    {"--screenshot", "FILE", "when the run ends, write the screen as a 320x200 PNG"},
    {"--dump-screen", "FILE", "when the run ends, write the 16384 bytes of screen memory"},
    {"--wav", "FILE", "write everything the speaker played as a WAV file"},
    {"--trace", "FILE", "write one JSON line per game tick"},
    {"--game", "PATH", "the game program to start (default: the one beside this program)"},
    {"--speed", "X", "real-time pace, 1 = the original PC (0.1..100)"},
    {"--scale", "N", "window size as a whole multiple of the picture (1..16)"},
    {"--fullscreen", nullptr, "start in fullscreen (F11 or Alt+Enter toggles)"},
    {"--no-aspect", nullptr, "square pixels instead of the monitor's 4:3 picture"},
    {"--pause-when-inactive", nullptr,
     "time stands still while the window has no focus or is minimised"},
    {"--mute", nullptr, "start with the sound output off (Ctrl+M turns it on)"},
    {"--volume", "V", "sound volume in percent, 0..100"},
    {"--strict-keys", nullptr, "arrow keys give 0, as on the original, instead of a, z, k, l"},
    {"--font", "FILE", "the 8x8 PSF console font to use as the character set"},
    {"--video", "FILE", "write the run as a video: .mp4 (H.264, AAC), .webm (VP9, Opus), .webp"},
    {"--video-size", "WxH", "the video's picture size (default 960x720)"},
    {"--video-from", "S", "start the video at S seconds of emulated time (default 0)"},
    {"--save", "FILE", "when the run ends, write a save state of it"},
    {"--load", "FILE", "replay a save state to its end, check it, and go on from there"},
    {"--continue", nullptr, "with --keys: replay the script at once, then play on in the window"},
    {"--watch", nullptr, "with --continue: replay at the original pace, then play on"},
    {"--scores", "FILE", "keep the high-score table in FILE; 'none': for this run only"},
    {"--screenshot-dir", "DIR", "where F12 saves screenshots (default: Pictures/coilrunner)"},
    {"--no-gamepad", nullptr, "leave game controllers alone"},
    {"--no-config", nullptr, "do not read the settings file"},
    {"--help", nullptr, "show this help and exit"},
    {"--version", nullptr, "show the version and exit"},
};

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

// The short forms users expect.
constexpr std::pair<const char*, const char*> SHORT_OPTIONS[] = {{"-h", "--help"},
                                                                 {"-V", "--version"}};

bool offered(const OptionDef& s, const ProgramInfo& info) {
  if (!std::strcmp(s.name, "--trace")) return info.has_trace;
  if (!std::strcmp(s.name, "--game")) return info.has_game;
  if (!std::strcmp(s.name, "--save") || !std::strcmp(s.name, "--load")) return info.has_trace;
  if (!std::strcmp(s.name, "--continue") || !std::strcmp(s.name, "--watch")) return info.has_trace;
  return true;
}

}  // namespace

namespace {

bool parse_arguments(int argc, const char* const* argv, const ProgramInfo& info, Options& o,
                     std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      // The end of the options; the programs take no other arguments.
      if (i + 1 < argc) {
        error = std::string("unexpected argument '") + argv[i + 1] + "' (try --help)";
        return false;
      }
      break;
    }
    for (const auto& [short_name, long_name] : SHORT_OPTIONS)
      if (arg == short_name) arg = long_name;
    std::string value;
    bool inline_value = false;
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inline_value = true;
    }
    const OptionDef* def = nullptr;
    for (const OptionDef& s : OPTION_DEFS) {
      if (arg == s.name && offered(s, info)) def = &s;
    }
    if (!def) {
      error = "unknown option '" + arg + "' (try --help)";
      return false;
    }
    if (def->arg && !inline_value) {
      if (i + 1 >= argc) {
        error = "option " + arg + " needs a value " + def->arg;
        return false;
      }
      value = argv[++i];
    } else if (!def->arg && inline_value) {
      error = "option " + arg + " takes no value";
      return false;
    }
    auto bad = [&](const char* what) {
      error = "bad value '" + value + "' for " + arg + ": " + what;
      return false;
    };
    long n = 0;
    double x = 0;
    if (arg == "--headless")
      o.headless = true;
    else if (arg == "--stop-after") {
      if (!parse_real(value.c_str(), 0, 1e7, x)) return bad("seconds from 0 up");
      o.stop_after_ns = std::uint64_t(std::llround(x * 1e9));
    } else if (arg == "--video-from") {
      if (!parse_real(value.c_str(), 0, 1e7, x)) return bad("seconds from 0 up");
      o.video_from_ns = std::uint64_t(std::llround(x * 1e9));
    } else if (arg == "--seed") {
      if (!parse_int(value.c_str(), 0, 65535, n)) return bad("a number 0..65535");
      o.seed = std::uint16_t(n);
    } else if (arg == "--speed") {
      if (!parse_real(value.c_str(), 0.1, 100, x)) return bad("a number 0.1..100");
      o.speed = x;
    } else if (arg == "--scale") {
      if (!parse_int(value.c_str(), 1, 16, n)) return bad("a whole number 1..16");
      o.scale = int(n);
    } else if (arg == "--volume") {
      if (!parse_int(value.c_str(), 0, 100, n)) return bad("a percentage 0..100");
      o.volume = int(n);
    } else if (arg == "--fullscreen")
      o.fullscreen = true;
    else if (arg == "--no-aspect")
      o.no_aspect = true;
    else if (arg == "--pause-when-inactive")
      o.pause_when_inactive = true;
    else if (arg == "--mute")
      o.mute = true;
    else if (arg == "--strict-keys")
      o.strict_keys = true;
    else if (arg == "--no-gamepad")
      o.no_gamepad = true;
    else if (arg == "--no-config")
      o.no_config = true;
    else if (arg == "--continue")
      o.play_on = true;
    else if (arg == "--watch")
      o.watch = true;
    else if (arg == "--help")
      o.help = true;
    else if (arg == "--version")
      o.version = true;
    else if (arg == "--video-size") {
      int w = 0, h = 0;
      char tail = 0;
      if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 32 || h < 32 ||
          w > 3840 || h > 2160 || w % 2 || h % 2)
        return bad("even width and height, 32x32..3840x2160");
      o.video_w = w;
      o.video_h = h;
    } else {
      if (value.empty()) return bad("a file name");
      if (arg == "--keys")
        o.keys = value;
      else if (arg == "--record")
        o.record = value;
      else if (arg == "--screenshot")
        o.screenshot = value;
      else if (arg == "--dump-screen")
        o.dump_screen = value;
      else if (arg == "--wav")
        o.wav = value;
      else if (arg == "--trace")
        o.trace = value;
      else if (arg == "--game")
        o.game = value;
      else if (arg == "--font")
        o.font = value;
      else if (arg == "--video") {
        if (!video_format_known(value)) return bad("a file name ending in .mp4, .webm or .webp");
        o.video = value;
      } else if (arg == "--save")
        o.save = value;
      else if (arg == "--load")
        o.load = value;
      else if (arg == "--scores")
        o.scores = value;
      else if (arg == "--screenshot-dir")
        o.screenshot_dir = value;
    }
  }
  if (o.help || o.version) return true;
  std::error_code ec;
  if (!o.keys.empty() && o.keys != "-" && std::filesystem::is_directory(o.keys, ec)) {
    error = "bad value '" + o.keys + "' for --keys: a directory, not a key script";
    return false;
  }
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--record", &o.record}, {"--screenshot", &o.screenshot}, {"--dump-screen", &o.dump_screen},
      {"--wav", &o.wav},       {"--trace", &o.trace},           {"--video", &o.video},
      {"--save", &o.save},
  };
  for (std::size_t a = 0; a < std::size(outputs); ++a) {
    for (std::size_t b = a + 1; b < std::size(outputs); ++b) {
      const std::string &x = *outputs[a].second, &y = *outputs[b].second;
      if (x.empty() || y.empty() || !same_output(x, y)) continue;
      error = std::string(outputs[a].first) + " and " + outputs[b].first + " name the same file '" +
              y + "'";
      return false;
    }
  }
  if (o.headless && !o.stop_after_ns && o.keys.empty() && o.load.empty()) {
    error = "--headless needs --stop-after S or a key script (--keys FILE)";
    return false;
  }
  if (!o.load.empty() && !o.keys.empty()) {
    error = "--load and --keys cannot be used together: a save state is the run's keys";
    return false;
  }
  if (o.play_on && (o.headless || o.keys.empty())) {
    error = o.headless ? "--continue plays on in the window, not with --headless"
                       : "--continue needs a key script to replay (--keys FILE)";
    return false;
  }
  if (o.watch && !o.play_on) {
    error = "--watch goes with --continue";
    return false;
  }
  return true;
}

}  // namespace

bool parse_options(int argc, const char* const* argv, const ProgramInfo& info, Options& o,
                   std::string& error) {
  if (parse_arguments(argc, argv, info, o, error)) return true;
  error = printable(error);  // the values quoted in it may hold any byte
  return false;
}

std::string options_help(const ProgramInfo& info) {
  std::string out =
      std::string("Usage: ") + info.name + " [OPTION]...\n" + info.summary + "\n\nOptions:\n";
  for (const OptionDef& s : OPTION_DEFS) {
    if (!offered(s, info)) continue;
    std::string left = "  ";
    for (const auto& [short_name, long_name] : SHORT_OPTIONS)
      if (!std::strcmp(s.name, long_name)) left += std::string(short_name) + ", ";
    left += std::string(s.name) + (s.arg ? std::string(" ") + s.arg : "");
    left.resize(std::max<std::size_t>(left.size() + 1, 25), ' ');
    out += left + s.help + "\n";
  }
  if (info.extra_help) out += std::string("\n") + info.extra_help;
  out += std::string("\n") + WINDOW_KEYS_HELP;
  out += std::string("\n") + SETTINGS_HELP;
  return out;
}

std::vector<std::string> passed_on_options(const Options& o) {
  std::vector<std::string> args;
  if (o.headless) args.push_back("--headless");
  if (o.speed != 1.0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", o.speed);
    args.insert(args.end(), {"--speed", buf});
  }
  if (o.scale) args.insert(args.end(), {"--scale", std::to_string(o.scale)});
  if (o.fullscreen) args.push_back("--fullscreen");
  if (o.no_aspect) args.push_back("--no-aspect");
  if (o.pause_when_inactive) args.push_back("--pause-when-inactive");
  if (o.strict_keys) args.push_back("--strict-keys");
  if (o.mute) args.push_back("--mute");
  if (o.volume != 100) args.insert(args.end(), {"--volume", std::to_string(o.volume)});
  if (!o.font.empty()) args.insert(args.end(), {"--font", o.font});
  if (!o.scores.empty()) args.insert(args.end(), {"--scores", o.scores});
  if (!o.screenshot_dir.empty()) args.insert(args.end(), {"--screenshot-dir", o.screenshot_dir});
  if (o.no_gamepad) args.push_back("--no-gamepad");
  if (o.no_config) args.push_back("--no-config");
  return args;
}
