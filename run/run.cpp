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
#include <utility>

#include "core/pc/key_script.h"
#include "core/pc/text.h"
#include "frontends/headless/headless_machine.h"
#include "frontends/sdl/display_watch.h"
#include "frontends/sdl/window_machine.h"
#include "run/font_file.h"
#include "run/going_back.h"
#include "run/handover.h"
#include "run/kept_run.h"
#include "run/outputs.h"
#include "run/run_ahead.h"
#include "run/run_start.h"
#include "run/score_submission.h"
#include "run/settings.h"
#include "run/signals.h"
#include "run/user_dirs.h"
#include "run/window_config.h"

int exec_program(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  execv(path.c_str(), argv.data());
  return errno;
}

bool screen_seen(const Options& o, const ProgramInfo& info) {
  return !o.headless || !o.screenshot.empty() || !o.dump_screen.empty() || !o.video.empty() ||
         info.has_game;
}

namespace {

// Ends a run before its program starts, with the exit status and the line for standard error
// (none when empty).
struct EndBefore {
  int status;
  std::string message;
};

// What a run holds from its start to its end. The machine goes first, then the outputs, then
// going back, whose digest the trace feeds.
struct Run {
  Run(const ProgramInfo& i, const char* started_as)
      : info(i), argv0(started_as), me(program_name(started_as, i.name)) {}
  const ProgramInfo& info;
  const char* argv0;
  // The program is named as it was started: `coilrunner` through the command on PATH.
  const std::string me;
  const UserDirs dirs = user_dirs();
  Options options;
  std::optional<Font> font;
  KeyScript script;
  std::uint64_t play_on_ns = 0;  // --continue, --load: where the player takes over
  GoingBack back;
  Outputs outputs;
  std::optional<Handover> handed;                          // started by title
  const std::function<void(RunContext&)>* body = nullptr;  // the program
  std::unique_ptr<RunAhead> ahead;                         // --run-ahead
  std::unique_ptr<KeptRun> kept;  // the window's run, kept for going back at once
  std::unique_ptr<Machine> machine;
  WindowMachine* window = nullptr;
  std::vector<std::string> resumed_comments;      // what a run gone back starts from
  std::unique_ptr<ScoreSubmissions> submissions;  // --scores-server
  bool finished = false;

  int fail(int status, const std::string& message) const {
    say(me, message);
    return status;
  }
};

// How the program's run ended: its status, or the program it hands over to.
struct Ending {
  int status = 0;
  std::optional<StartProgram> next;
};

// The options, or --help and --version answered.
void read_the_options(Run& run, int argc, char** argv) {
  std::string error;
  if (!read_options(argc, argv, run.info, settings_path(run.dirs), run.dirs.home, run.options,
                    error))
    throw EndBefore{2, error};
  if (!run.options.help && !run.options.version) return;
  ProgramInfo shown = run.info;
  shown.name = run.me.c_str();
  if (run.options.help)
    std::fputs(options_help(shown).c_str(), stdout);
  else
    std::printf("%s (Coilrunner) %s\n", run.me.c_str(), COIL_VERSION);
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw EndBefore{1, write_error("-", errno)};
  throw EndBefore{0, ""};
}

// The title starts the game beside it unless --game names one.
void find_the_game(Run& run) {
  if (!run.info.has_game || !run.options.game.empty()) return;
  std::string dir = own_directory(run.argv0);
  if (dir.empty())
    throw EndBefore{2, "cannot tell which folder " + run.me +
                           " was started from, so not where the game is; name it with --game PATH"};
  run.options.game = dir + "/game";
}

void load_the_font(Run& run) {
  std::string path = run.options.font.empty() ? find_console_font() : run.options.font;
  if (path.empty()) throw EndBefore{1, missing_font_message()};
  std::string error;
  run.font = load_font(path, error);
  if (!run.font) throw EndBefore{1, error};
}

// The keys replayed (--keys, or the save --load names) and the seed.
void read_the_start(Run& run) {
  std::string error;
  if (int st = 0; !run.back.read_load(run.options, run.script, st, error))
    throw EndBefore{st, error};
  if (!read_script(run.options, run.script, error)) throw EndBefore{2, error};
  // --continue: the player takes over where the recording ends.
  run.play_on_ns = recording_end_ns(run.script);
  if (run.back.loading()) run.play_on_ns = run.back.loading()->end_ns;
  run.back.seed = choose_seed(run.options, run.script);
}

void open_the_outputs(Run& run) {
  std::string error;
  if (!run.outputs.open(run.options, run.me, error)) throw EndBefore{1, error};
  run.outputs.write_header(run.back.seed);
  // In the window the game keeps the digest always, for F5.
  const bool player_saves = !run.options.headless && run.info.has_trace;
  if (GoingBack::needs_digest(run.options, player_saves))
    run.back.attach_digest(run.outputs.digest_trace(), player_saves);
}

// --scores-server: a build without an HTTP client refuses it before the run starts.
void reach_the_score_server(Run& run) {
  if (run.options.scores_server.empty()) return;
  if (!can_submit_scores())
    throw EndBefore{2, "--scores-server: this build has no HTTP client (cpp-httplib)"};
  run.submissions = std::make_unique<ScoreSubmissions>(run.options.scores_server, run.me);
}

// Each rank shows over the picture when it comes, every quarter of a second of play; a run
// that goes back starts its clock again, and looks again from there.
void show_the_answers(Run& run) {
  if (!run.submissions || !run.window) return;
  constexpr std::uint64_t LOOK_NS = 250'000'000;
  run.machine->add_clock_hook(run.machine->now_ns() + LOOK_NS, [&run](std::uint64_t now) {
    AllocateBeside here(&run);
    for (const std::string& rank : run.submissions->answers()) run.window->show_message(rank);
    return now + LOOK_NS;
  });
}

// Every game of the run that entered the table goes to the score server with the keys up to
// now, naming which game it is: the server plays the run from its start to that game's end.
// Only games played live: never a replay (--keys in the window, --load, a run gone back).
void submit_finished_games(Run& run, RunContext& ctx) {
  if (!run.submissions) return;
  ctx.game_finished = [&run, &ctx](bool entered, int game) {
    AllocateBeside here(&run);
    const Machine& m = *run.machine;
    if (!sends_finished_game(run.options, m, ctx.resumed, entered)) return;
    run.submissions->submit(finished_recording(run.me, run.back.seed, run.back.start_comments,
                                               m.key_log(), m.now_ns(), game));
  };
  show_the_answers(run);
}

// Started by title: its window's place, and its picture until the game clears the screen.
void take_the_handover(Run& run) {
  run.handed = take_handover();
  Options& o = run.options;
  if (!run.handed || run.handed->w <= 0 || o.headless) return;
  o.window_x = run.handed->x;
  o.window_y = run.handed->y;
  o.window_w = run.handed->w;
  o.window_h = run.handed->h;
  o.fullscreen = run.handed->fullscreen;
}

// --run-ahead: the window shows a second run of the program, which starts as this one did and
// follows it with its keys, run on ahead for each picture.
void show_ahead(Run& run, WindowConfig& config) {
  auto start = [&run] {
    AheadStart st;
    st.seed = run.back.seed;
    if (run.handed) {
      st.handed_screen = run.handed->screen;
      st.handed_palette = run.handed->palette;
    }
    st.body = *run.body;
    st.options = run.options;
    return st;
  };
  run.ahead =
      std::make_unique<RunAhead>(run.options.run_ahead, *run.font, start, run.back.start_comments);
  if (!run.ahead->usable()) {
    run.ahead.reset();
    throw EndBefore{1, "--run-ahead: this program cannot copy its runs"};
  }
  config.shown_ahead = [&run](const Machine& m, int& palette) {
    return run.ahead->ahead_of(m, palette);
  };
}

// The window's run lives in memory of its own, copied now and then, so that going back puts
// a copy back instead of replaying from the start.
void keep_the_run(Run& run, WindowConfig& config) {
  run.kept = std::make_unique<KeptRun>(run.back, run.outputs);
  if (!run.kept->usable()) {
    run.kept.reset();
    return;
  }
  config.host_turn = [&run](bool may_copy) { run.kept->host_turn(may_copy); };
}

void make_the_machine(Run& run) {
  const Options& o = run.options;
  try {
    if (o.headless) {
      run.machine = std::make_unique<HeadlessMachine>(std::move(run.script.keys), o.stop_after_ns,
                                                      o.strict_keys);
    } else {
      WindowConfig config = window_config(o, run.dirs, run.me);
      if (o.run_ahead > 0) show_ahead(run, config);
      keep_the_run(run, config);
      auto window = [&] { return std::make_unique<WindowMachine>(config, run.script.keys); };
      run.machine = run.kept ? run.kept->make_machine(window) : window();
    }
  } catch (const std::exception& e) {
    throw EndBefore{1, e.what()};
  }
  Machine& m = *run.machine;
  run.window = dynamic_cast<WindowMachine*>(&m);
  m.set_screen_seen(screen_seen(o, run.info));
  if (run.handed) m.load_screen(run.handed->screen, run.handed->palette);
  m.set_font(*run.font);
  m.set_tick_base(run.back.seed);
  run.outputs.attach(m);
  std::string error;
  // The encoder comes from beside the running program, never from where it was started.
  if (!run.back.start(m, o, error) || !run.outputs.start_video(m, o, own_directory(nullptr), error))
    throw EndBefore{1, error};
}

// The run is over, whichever way: write what was asked for. False if anything was lost.
bool finish_the_outputs(Run& run) {
  if (run.finished) return true;
  run.finished = true;
  bool ok = true;
  auto report = [&](const std::string& line) {
    run.fail(1, line);
    ok = false;
  };
  if (!run.back.check_load(*run.machine, report)) {
    // A save that does not replay to its game refuses the run: nothing is written over what
    // was there.
    run.outputs.discard();
    run.back.discard();
    return false;
  }
  run.outputs.finish(*run.machine, report);
  run.back.finish(*run.machine, run.options, report);
  return ok;
}

// F5 saves, F9 loads the newest save, F8 takes back five seconds; the last two go back by
// throwing GoBack.
void let_the_player_go_back(Run& run, RunContext& ctx) {
  WindowMachine* window = run.window;
  auto tell = [&run, window](const std::string& line, const std::string& message) {
    if (!line.empty()) say(run.me, line);
    if (!message.empty()) window->show_message(message);
  };
  run.back.set_player(saves_path(run.dirs), tell, [&run] { return run.outputs.can_rewrite(); });
  if (run.kept) {
    run.back.set_at_once([&run](const GoBack& to) { return run.kept->go_back(to); });
    run.kept->went_back = [&run, &ctx](const GoBack& to) {
      ctx.resumed = true;
      if (!to.message.empty()) run.window->show_message(to.message);
    };
  }
  window->set_watch(run.options.watch);
  window->set_replay_keys([&run](WindowKey key) {
    if (key == WindowKey::save)
      run.back.save_now(*run.machine);
    else if (key == WindowKey::rewind)
      run.back.rewind(*run.machine);
    else
      run.back.load_newest(*run.machine);
  });
  if (run.back.loading() || run.options.play_on) {
    ctx.resumed = true;
    run.machine->replay_until(run.play_on_ns);
  }
}

// Going back (F9, F8): the recording and the trace are written again from where the run goes
// back to, and the program starts again.
void restart_towards(Run& run, RunContext& ctx, const GoBack& to) {
  Machine& m = *run.machine;
  run.outputs.pause(m);
  run.outputs.restart_recording(to.seed);
  run.back.restart(m, to, run.outputs.trace());
  if (run.handed) m.load_screen(run.handed->screen, run.handed->palette);
  run.resumed_comments = to.comments;
  ctx.script_comments = &run.resumed_comments;
  ctx.resumed = true;
  run.outputs.resume(m);
  show_the_answers(run);
}

// Runs the program until its run ends, again each time it goes back.
Ending run_body(Run& run, RunContext& ctx, const std::function<void(RunContext&)>& body) {
  while (true) {
    try {
      if (run.kept)
        run.kept->run([&] { body(ctx); });
      else
        body(ctx);
      return {};
    } catch (const RunEnded& end) {
      return {end.status, {}};
    } catch (const StartProgram& start) {
      return {0, start};
    } catch (const GoBack& back) {
      restart_towards(run, ctx, back);
    }
  }
}

// Hands the screen and the window's place to the next program, and becomes it.
int hand_over(Run& run, const StartProgram& next) {
  Handover h;
  h.screen = run.machine->screen();
  h.palette = run.machine->palette();
  if (run.window) {
    WindowGeometry p = run.window->place();
    h.x = p.x.value_or(0);
    h.y = p.y.value_or(0);
    h.w = p.w;
    h.h = p.h;
    h.fullscreen = p.fullscreen;
  }
  // Without it the game starts as from a shell: a blank screen in a window of its own.
  pass_handover(h);
  run.machine.reset();  // close the window before the next program opens its own
  int err = exec_program(next.path, next.args);
  say(run.me, "cannot start " + next.path + ": " + std::strerror(err));
  return err;
}

}  // namespace

int run_program(int argc, char** argv, const ProgramInfo& info,
                const std::function<void(RunContext&)>& body) {
  Run run(info, argv[0]);
  ignore_broken_pipes();  // --help into a closed pipe too
  try {
    read_the_options(run, argc, argv);
    find_the_game(run);
    load_the_font(run);
    read_the_start(run);
    reach_the_score_server(run);
    open_the_outputs(run);
    take_the_handover(run);
    run.body = &body;
    make_the_machine(run);
  } catch (const EndBefore& end) {
    run.outputs.discard();
    return end.message.empty() ? end.status : run.fail(end.status, end.message);
  }
  set_display_lost_finish([&run] {
    run.fail(1, "the display went away");
    finish_the_outputs(run);
  });
  install_stop_signals();

  RunContext ctx{*run.machine, run.options,          run.outputs.trace(),
                 argv[0],      &run.script.comments, run.outputs.recorder()};
  ctx.start_comments = &run.back.start_comments;
  if (run.window) {
    ctx.note = [window = run.window](const std::string& message) { window->show_message(message); };
    let_the_player_go_back(run, ctx);
  }
  submit_finished_games(run, ctx);
  Ending end = run_body(run, ctx, body);
  // A script may rely on its submission: a headless run waits a little for it.
  if (run.submissions && run.options.headless) run.submissions->finish(5);
  if (ctx.entry_lost && end.status == 0) end.status = 1;
  const bool ok = finish_the_outputs(run);
  set_display_lost_finish({});
  if (!ok && end.status == 0) end.status = 1;
  // What this run wrote is lost: the game does not start.
  if (!end.next || !ok) return end.status;
  return hand_over(run, *end.next);
}
