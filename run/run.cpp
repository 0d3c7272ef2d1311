// SPDX-License-Identifier: MIT
#include "run/run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "core/pc/key_script.h"
#include "frontends/headless/headless_machine.h"
#include "frontends/sdl/display_watch.h"
#include "frontends/sdl/window_machine.h"
#include "run/files.h"
#include "run/font_file.h"
#include "run/handover.h"
#include "run/output_file.h"
#include "run/pictures.h"
#include "run/replay_outputs.h"
#include "run/settings.h"
#include "run/signals.h"
#include "run/trace_file.h"
#include "run/user_dirs.h"
#include "run/wav_writer.h"
#include "run/window_config.h"

namespace {

// A recording ends with "# end SECONDS", the emulated time its run ended at.
constexpr std::string_view END_COMMENT = "# end ";
// F8 takes back this much emulated time.
constexpr std::uint64_t REWIND_NS = 5'000'000'000;

}  // namespace

int exec_program(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  execv(path.c_str(), argv.data());
  return errno;
}

std::string program_name(const char* argv0, const char* fallback) {
  const std::string started = argv0 ? argv0 : "";
  const std::string name = started.substr(started.rfind('/') + 1);
  return name.empty() ? fallback : name;
}

std::string own_directory(const char* argv0, const char* self_link) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink(self_link, ec);
  if (!ec && self.is_absolute()) return self.parent_path().string();
  // A name without a slash was found through PATH: the folder it came from is unknown, and
  // the current directory is no guess for it.
  if (!argv0 || !std::strchr(argv0, '/')) return {};
  self = std::filesystem::absolute(argv0, ec);
  if (ec) return {};
  return self.lexically_normal().parent_path().string();
}

bool screen_seen(const Options& o, const ProgramInfo& info) {
  return !o.headless || !o.screenshot.empty() || !o.dump_screen.empty() || !o.video.empty() ||
         info.has_game;
}

int run_program(int argc, char** argv, const ProgramInfo& info,
                const std::function<void(RunContext&)>& body) {
  // The program is named as it was started: `coilrunner` through the command on PATH.
  const std::string me = program_name(argv[0], info.name);
  ProgramInfo shown = info;
  shown.name = me.c_str();
  auto fail = [&](int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", me.c_str(), printable(message).c_str());
    return status;
  };

  Options options;
  std::string error;
  const UserDirs dirs = user_dirs();
  if (!read_options(argc, argv, info, settings_path(dirs), dirs.home, options, error))
    return fail(2, error);
  if (options.help || options.version) {
    if (options.help)
      std::fputs(options_help(shown).c_str(), stdout);
    else
      std::printf("%s (Coilrunner) %s\n", me.c_str(), COIL_VERSION);
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail(1, write_error("-", errno));
    return 0;
  }
  if (info.has_game && options.game.empty()) {
    std::string dir = own_directory(argv[0]);
    if (dir.empty())
      return fail(2, "cannot tell which folder " + me +
                         " was started from, so not where the game is; name it with --game PATH");
    options.game = dir + "/game";
  }

  std::string font_path = options.font.empty() ? find_console_font() : options.font;
  if (font_path.empty()) return fail(1, missing_font_message());
  auto font = load_font(font_path, error);
  if (!font) return fail(1, error);

  KeyScript script;
  ReplayOutputs replays;  // --video, --save, --load
  if (int st = 0; !replays.read_load(options, script, st, error)) return fail(st, error);
  if (!options.keys.empty()) {
    auto text = read_key_script(options.keys, error);
    if (!text) return fail(2, error);
    auto parsed = parse_key_script(*text, error);
    if (!parsed) return fail(2, options.keys + ": " + error);
    script = std::move(*parsed);
    // A recording replayed headless ends where the recorded run ended.
    if (options.headless && !options.stop_after_ns) options.stop_after_ns = script.end_ns;
  }
  // --continue: the player takes over where the recording ends.
  std::uint64_t play_on_ns =
      script.end_ns.value_or(script.keys.empty() ? 0 : script.keys.back().t_ns);
  if (replays.loading()) play_on_ns = replays.loading()->end_ns;
  std::uint16_t seed = options.seed  ? *options.seed
                       : script.seed ? *script.seed
                                     : real_clock_ticks();

  // Every output is opened now, beside its target: a path that cannot be written ends the run
  // before it starts, and nothing of an existing file is touched until the run has ended.
  std::unique_ptr<KeyRecorder> recorder;
  std::unique_ptr<WavWriter> wav;
  std::unique_ptr<TraceWriter> trace;
  OutputFile screenshot, dump;
  auto discard_all = [&] {
    if (recorder) recorder->discard();
    if (wav) wav->discard();
    if (trace) trace->discard();
    screenshot.discard();
    dump.discard();
  };
  auto opened = [&](bool ok, const std::string& why) {
    if (!ok && error.empty()) error = why;
    return ok;
  };
  error.clear();
  if (!options.record.empty()) {
    recorder = std::make_unique<KeyRecorder>(options.record);
    opened(recorder->ok(), recorder->error());
  }
  if (!options.wav.empty()) {
    wav = std::make_unique<WavWriter>(options.wav, Speaker::RATE);
    opened(wav->ok(), wav->error());
  }
  if (!options.trace.empty()) {
    auto file = std::make_unique<TraceFile>(options.trace);
    opened(file->ok(), file->error());
    trace = std::make_unique<TraceWriter>(std::move(file));
  }
  std::string why;
  if (!options.screenshot.empty()) opened(screenshot.open(options.screenshot, why), why);
  if (!options.dump_screen.empty()) opened(dump.open(options.dump_screen, why), why);
  if (!error.empty()) {
    discard_all();
    return fail(1, error);
  }
  auto recording_header = [&] {
    if (!recorder) return;
    recorder->comment("Coilrunner " + me + " key recording; replay with --keys");
    recorder->comment("seed " + std::to_string(seed));
  };
  recording_header();
  replays.attach_digest(options, !options.headless && info.has_trace, trace);

  // Started by title: its window's place, and its picture until the game clears the screen.
  std::optional<Handover> handed = take_handover();
  if (handed && handed->w > 0 && !options.headless) {
    options.window_x = handed->x;
    options.window_y = handed->y;
    options.window_w = handed->w;
    options.window_h = handed->h;
    options.fullscreen = handed->fullscreen;
  }

  std::unique_ptr<Machine> machine;
  try {
    if (options.headless)
      machine = std::make_unique<HeadlessMachine>(std::move(script.keys), options.stop_after_ns,
                                                  options.strict_keys);
    else
      machine =
          std::make_unique<WindowMachine>(window_config(options, dirs, me), std::move(script.keys));
  } catch (const std::exception& e) {
    discard_all();
    return fail(1, e.what());
  }
  machine->set_screen_seen(screen_seen(options, info));
  if (handed) machine->load_screen(handed->screen, handed->palette);
  machine->set_font(*font);
  machine->set_tick_base(seed);
  machine->set_recorder(recorder.get());
  machine->set_sound_sink(wav.get());
  if (!replays.start(*machine, options, error)) {
    discard_all();
    return fail(1, error);
  }

  std::vector<std::string> start_comments;  // what the program says it started from

  // The run is over, whichever way: write what was asked for. False if anything was lost.
  bool finished = false;
  auto finish_outputs = [&] {
    if (finished) return true;
    finished = true;
    machine->flush_sound();
    machine->set_recorder(nullptr);
    machine->set_sound_sink(nullptr);
    if (recorder)
      recorder->comment(std::string(END_COMMENT.substr(2)) + format_seconds(machine->now_ns()));
    bool ok = true;
    auto check = [&](bool good, const std::string& message) {
      if (!good) {
        fail(1, message);
        ok = false;
      }
    };
    if (wav) check(wav->close(), wav->error());
    if (trace) check(trace->close(), trace->error());
    if (recorder) check(recorder->close(), recorder->error());
    for (OutputFile* out : {&screenshot, &dump}) {
      if (!out->is_open()) continue;
      bool written = out == &screenshot
                         ? write_screenshot(out->file(), machine->screen(), machine->palette())
                         : write_screen_dump(out->file(), machine->screen());
      if (!written) out->note_failure();
      check(out->finish(why), why);
    }
    std::vector<std::string> replay_errors;
    replays.finish(*machine, options, seed, start_comments, replay_errors);
    for (const std::string& e : replay_errors) check(false, e);
    return ok;
  };
  set_display_lost_finish([&] {
    fail(1, "the display went away");
    finish_outputs();
  });
  install_stop_signals();

  int status = 0;
  std::unique_ptr<StartProgram> next;
  auto* window = dynamic_cast<WindowMachine*>(machine.get());
  auto say = [&](const std::string& line, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", me.c_str(), printable(line).c_str());
    window->show_message(message);
  };
  // F5 saves, F9 loads the newest save, F8 takes back five seconds; the last two go back by
  // throwing GoBack.
  auto replay_key = [&](WindowKey key) {
    const std::string dir = saves_path(dirs);
    if (key != WindowKey::rewind && !info.has_trace) {
      window->show_message("Saves are the game's: start one first");
      return;
    }
    if (key == WindowKey::save) {
      std::string line;
      std::string message = replays.save_now(*machine, seed, start_comments, dir, line);
      say(line, message);
      return;
    }
    if ((recorder && !recorder->can_restart()) || (trace && !trace->can_restart())) {
      say("cannot go back: an output goes to standard output, a pipe or a device, where it "
          "cannot be written again",
          "Cannot go back while writing a stream");
      return;
    }
    const std::uint64_t now = machine->now_ns();
    if (key == WindowKey::rewind) {
      GoBack back =
          run_point(*machine, seed, start_comments, now > REWIND_NS ? now - REWIND_NS : 0);
      back.message = "Back to " + std::to_string(back.live_ns / 1'000'000'000) + " s";
      back.same_run = true;
      throw back;
    }
    const std::string path = newest_save(dir);
    if (path.empty()) {
      window->show_message("No save to load");
      return;
    }
    std::string text, reason;
    std::optional<SaveState> save;
    if (read_small_file(path, text, reason, MAX_KEY_SCRIPT_BYTES) == ReadResult::ok)
      save = parse_save_state(text, reason);
    else if (reason.empty())
      reason = std::strerror(ENOENT);
    if (!save) {
      say("cannot load " + path + ": " + reason, "Not loaded: see the terminal");
      return;
    }
    GoBack back;
    back.seed = save->seed;
    back.keys = save->keys;
    back.live_ns = save->end_ns;
    back.comments = save->comments;
    back.save = std::move(save);
    back.save_path = path;
    back.before = std::make_shared<GoBack>(run_point(*machine, seed, start_comments, now));
    // A save made of this very run, not gone back since.
    back.same_run = back.seed == seed && back.comments == start_comments && back.live_ns <= now &&
                    back.keys == run_point(*machine, seed, start_comments, back.live_ns).keys;
    back.message = "Loaded " + std::filesystem::path(path).filename().string();
    throw back;
  };
  RunContext ctx{*machine, options, trace.get(), argv[0], &script.comments, recorder.get()};
  ctx.start_comments = &start_comments;
  if (window) {
    window->set_watch(options.watch);
    window->set_replay_keys([&](WindowKey key) { replay_key(key); });
    if (replays.loading() || options.play_on) {
      ctx.resumed = true;
      machine->replay_until(play_on_ns);
    }
  }
  // Going back (F9, F8): the recording and the trace are written again from where the run goes
  // back to, and the program starts again.
  std::vector<std::string> resumed_comments;
  auto restart = [&](const GoBack& back) {
    seed = back.seed;
    replays.going_back(*machine);
    if (recorder) recorder->restart();
    recording_header();
    machine->restart(back.keys, back.live_ns);
    if (handed) machine->load_screen(handed->screen, handed->palette);
    machine->set_tick_base(seed);
    resumed_comments = back.comments;
    ctx.script_comments = &resumed_comments;
    ctx.resumed = true;
    start_comments.clear();
    if (!back.message.empty()) window->show_message(back.message);
    replays.restart(*machine, back, trace.get());
  };
  while (true) {
    try {
      body(ctx);
    } catch (const RunEnded& end) {
      status = end.status;
    } catch (const StartProgram& start) {
      next = std::make_unique<StartProgram>(start);
    } catch (const GoBack& back) {
      restart(back);
      continue;
    }
    break;
  }
  bool ok = finish_outputs();
  set_display_lost_finish({});
  if (!ok && status == 0) status = 1;

  if (next) {
    if (!ok) return status;  // what this run wrote is lost: the game does not start
    Handover h;
    h.screen = machine->screen();
    h.palette = machine->palette();
    if (window) {
      WindowGeometry p = window->place();
      h.x = p.x.value_or(0);
      h.y = p.y.value_or(0);
      h.w = p.w;
      h.h = p.h;
      h.fullscreen = p.fullscreen;
    }
    // Without it the game starts as from a shell: a blank screen in a window of its own.
    pass_handover(h);
    machine.reset();  // close the window before the next program opens its own
    int err = exec_program(next->path, next->args);
    std::fprintf(stderr, "%s: cannot start %s: %s\n", me.c_str(), printable(next->path).c_str(),
                 std::strerror(err));
    return err;
  }
  return status;
}
